// Records as the back end sends and takes them: snake_case fields named after
// the table columns. Inputs mark every field the back end may leave out as
// optional; `?: T | null` means the caller may send null as well.

export type Id = string;
/** RFC 3339 text in UTC. */
export type Timestamp = string;

// ---- catalogue -------------------------------------------------------------

export interface App {
  id: Id;
  name: string;
  description: string | null;
  requirements: string | null;
  icon_path: string | null;
  created_at: Timestamp;
  updated_at: Timestamp;
}
export interface NewApp {
  name: string;
  description?: string | null;
  requirements?: string | null;
  icon_path?: string | null;
}
export type UpdateApp = Partial<NewApp>;
export interface AppFilter {
  search?: string | null;
  limit?: number | null;
}

export type TestStatus = 'draft' | 'in_progress' | 'passed' | 'failed';
export interface Test {
  id: Id;
  app_id: Id;
  name: string;
  status: TestStatus | string;
  created_at: Timestamp;
  updated_at: Timestamp;
}
export interface NewTest {
  app_id: Id;
  name: string;
}
export interface UpdateTest {
  name?: string | null;
  status?: string | null;
}
export interface TestFilter {
  app_id?: Id | null;
  status?: string | null;
  limit?: number | null;
}

export interface Feature {
  id: Id;
  app_id: Id;
  name: string;
  description: string | null;
  status: string;
  priority: string;
  sort_order: number;
  created_at: Timestamp;
  updated_at: Timestamp;
}
export interface NewFeature {
  app_id: Id;
  name: string;
  description?: string | null;
  status?: string | null;
  priority?: string | null;
}
export interface UpdateFeature {
  name?: string | null;
  description?: string | null;
  status?: string | null;
  priority?: string | null;
  sort_order?: number | null;
}
export interface FeatureFilter {
  app_id?: Id | null;
  status?: string | null;
}

export interface Tag {
  id: Id;
  name: string;
  color: string | null;
}
export interface NewTag {
  name: string;
  color?: string | null;
}
export type UpdateTag = Partial<NewTag>;
export type TaggableType = 'session' | 'issue' | 'checklist_item' | 'codex_entry' | 'screenshot';

export interface Setting {
  key: string;
  value: string;
}

// ---- findings and notes ----------------------------------------------------

export interface Issue {
  id: Id;
  test_id: Id | null;
  number: number;
  title: string;
  description: string | null;
  status: string;
  priority: string;
  screenshot_id: Id | null;
  recording_id: Id | null;
  created_at: Timestamp;
  updated_at: Timestamp;
}
export interface NewIssue {
  test_id?: Id | null;
  title: string;
  description?: string | null;
  priority?: string | null;
  screenshot_id?: Id | null;
  recording_id?: Id | null;
}
export interface UpdateIssue {
  title?: string | null;
  description?: string | null;
  status?: string | null;
  priority?: string | null;
  screenshot_id?: Id | null;
  recording_id?: Id | null;
}
export interface IssueFilter {
  test_id?: Id | null;
  status?: string | null;
  priority?: string | null;
  limit?: number | null;
}

export interface ChecklistItem {
  id: Id;
  test_id: Id | null;
  title: string;
  description: string | null;
  status: string;
  sort_order: number;
  group_name: string | null;
  created_at: Timestamp;
  updated_at: Timestamp;
}
export interface NewChecklistItem {
  test_id?: Id | null;
  title: string;
  description?: string | null;
  group_name?: string | null;
  sort_order?: number | null;
}
export interface UpdateChecklistItem {
  title?: string | null;
  description?: string | null;
  status?: string | null;
  group_name?: string | null;
  sort_order?: number | null;
}
export interface ChecklistFilter {
  test_id?: Id | null;
  status?: string | null;
  group_name?: string | null;
}
export interface ChecklistCounts {
  passing: number;
  failing: number;
  untested: number;
}

export interface DocumentBlock {
  id: Id;
  test_id: Id;
  block_type: string;
  content: string;
  checked: number | null;
  language: string | null;
  callout_type: string | null;
  image_path: string | null;
  image_caption: string | null;
  collapsed: number | null;
  indent_level: number;
  sort_order: number;
  created_at: Timestamp;
  updated_at: Timestamp;
}
export interface NewDocumentBlock {
  test_id: Id;
  block_type: string;
  content?: string | null;
  checked?: boolean | null;
  language?: string | null;
  callout_type?: string | null;
  image_path?: string | null;
  image_caption?: string | null;
  collapsed?: boolean | null;
  indent_level?: number | null;
  sort_order?: number | null;
}
export type UpdateDocumentBlock = Partial<Omit<NewDocumentBlock, 'test_id'>>;

export interface ExplorationTodo {
  id: Id;
  test_id: Id;
  content: string;
  checked: number;
  sort_order: number;
  created_at: Timestamp;
  updated_at: Timestamp;
}
export interface NewExplorationTodo {
  test_id: Id;
  content: string;
  checked?: boolean | null;
  sort_order?: number | null;
}
export type UpdateExplorationTodo = Partial<Omit<NewExplorationTodo, 'test_id'>>;

// ---- screenshots and recordings --------------------------------------------

export interface Screenshot {
  id: Id;
  app_id: Id | null;
  test_id: Id | null;
  title: string;
  description: string | null;
  image_path: string;
  created_at: Timestamp;
}
export interface NewScreenshot {
  app_id?: Id | null;
  test_id?: Id | null;
  title: string;
  description?: string | null;
  image_path: string;
}
export interface UpdateScreenshot {
  title?: string | null;
  description?: string | null;
}
export interface ScreenshotFilter {
  test_id?: Id | null;
  app_id?: Id | null;
  limit?: number | null;
}

export interface ScreenshotMarker {
  id: Id;
  screenshot_id: Id;
  title: string;
  description: string | null;
  severity: string;
  is_fixed: boolean;
  position_x: number;
  position_y: number;
  issue_id: Id | null;
  feature_id: Id | null;
  created_at: Timestamp;
  updated_at: Timestamp;
}
export interface NewScreenshotMarker {
  screenshot_id: Id;
  title: string;
  description?: string | null;
  severity?: string | null;
  position_x: number;
  position_y: number;
  issue_id?: Id | null;
  feature_id?: Id | null;
}
export interface UpdateScreenshotMarker {
  title?: string | null;
  description?: string | null;
  severity?: string | null;
  is_fixed?: boolean | null;
  position_x?: number | null;
  position_y?: number | null;
  issue_id?: Id | null;
  feature_id?: Id | null;
}

export interface ScreenshotDrawing {
  id: Id;
  screenshot_id: Id;
  tool_type: string;
  color: string;
  stroke_width: number;
  /** JSON text of a list of {x, y}. */
  points: string | null;
  start_x: number | null;
  start_y: number | null;
  end_x: number | null;
  end_y: number | null;
  text_content: string | null;
  font_size: number | null;
  sort_order: number;
  created_at: Timestamp;
}
export interface NewScreenshotDrawing {
  screenshot_id: Id;
  tool_type: string;
  color: string;
  stroke_width?: number | null;
  points?: string | null;
  start_x?: number | null;
  start_y?: number | null;
  end_x?: number | null;
  end_y?: number | null;
  text_content?: string | null;
  font_size?: number | null;
  sort_order?: number | null;
}

export type RecordingStatus = 'ready' | 'recording' | 'completed';
export interface Recording {
  id: Id;
  app_id: Id | null;
  test_id: Id | null;
  name: string;
  status: RecordingStatus | string;
  recording_path: string | null;
  webcam_path: string | null;
  duration_ms: number | null;
  thumbnail_path: string | null;
  watch_progress_ms: number | null;
  created_at: Timestamp;
  updated_at: Timestamp;
}
export interface NewRecording {
  app_id?: Id | null;
  test_id?: Id | null;
  name: string;
}
export interface UpdateRecording {
  name?: string | null;
  status?: string | null;
  recording_path?: string | null;
  webcam_path?: string | null;
  duration_ms?: number | null;
  thumbnail_path?: string | null;
  watch_progress_ms?: number | null;
}
export interface RecordingFilter {
  test_id?: Id | null;
  app_id?: Id | null;
  status?: string | null;
  limit?: number | null;
}

export interface Annotation {
  id: Id;
  recording_id: Id;
  timestamp_ms: number;
  title: string;
  description: string | null;
  severity: string;
  is_fixed: boolean;
  issue_id: Id | null;
  feature_id: Id | null;
  created_at: Timestamp;
  updated_at: Timestamp;
}
export interface NewAnnotation {
  recording_id: Id;
  timestamp_ms: number;
  title: string;
  description?: string | null;
  severity?: string | null;
  issue_id?: Id | null;
  feature_id?: Id | null;
}
export interface UpdateAnnotation {
  title?: string | null;
  description?: string | null;
  severity?: string | null;
  is_fixed?: boolean | null;
  issue_id?: Id | null;
  feature_id?: Id | null;
}

// ---- screen capture --------------------------------------------------------

export interface Bounds {
  x: number;
  y: number;
  width: number;
  height: number;
}
export interface CapturableWindow {
  id: number;
  name: string;
  owner: string;
  window_id: number | null;
  bounds: Bounds | null;
}
export interface CaptureDisplay {
  id: number;
  name: string;
  width: number;
  height: number;
  is_main: boolean;
}
export interface AudioInputDevice {
  id: string;
  name: string;
  is_default: boolean;
}
export interface WebcamDevice {
  index: string;
  name: string;
}
export interface NativeWindowInfo {
  window_id: number;
  title: string;
  owner_name: string;
  x?: number;
  y?: number;
  width: number;
  height: number;
  backing_scale_factor: number;
}
export interface NativeDisplayInfo {
  display_id: number;
  name: string;
  width: number;
  height: number;
  is_main: boolean;
  backing_scale_factor: number;
}

/** The caller's view of a screen recording to start. */
export interface StartRecordingOptions {
  appId?: Id | null;
  explorationId?: Id | null;
  testId?: Id | null;
  name?: string | null;
  windowId?: number | null;
  bounds?: Bounds | null;
  displayId?: number | null;
  audioDevice?: string | null;
  showCursor?: boolean | null;
  recordWebcam?: boolean | null;
  webcamAudioDevice?: string | null;
  webcamVideoDevice?: string | null;
}

export type PrivacySetting = 'microphone' | 'screen_recording' | 'camera' | string;

// ---- architecture documents and diagrams ----------------------------------

export interface Diagram {
  id: Id;
  test_id: Id | null;
  architecture_doc_id: Id | null;
  name: string;
  diagram_type: string;
  viewport_x: number;
  viewport_y: number;
  viewport_zoom: number;
  created_at: Timestamp;
  updated_at: Timestamp;
}
export interface NewDiagram {
  test_id?: Id | null;
  architecture_doc_id?: Id | null;
  name: string;
  diagram_type: string;
  viewport_x?: number | null;
  viewport_y?: number | null;
  viewport_zoom?: number | null;
}
export interface UpdateDiagram {
  name?: string | null;
  viewport_x?: number | null;
  viewport_y?: number | null;
  viewport_zoom?: number | null;
}
export interface DiagramFilter {
  test_id?: Id | null;
  architecture_doc_id?: Id | null;
  diagram_type?: string | null;
}

export interface DiagramNode {
  id: Id;
  diagram_id: Id;
  node_type: string;
  label: string;
  notes: string | null;
  position_x: number;
  position_y: number;
  width: number | null;
  height: number | null;
  style_data: string | null;
  parent_id: Id | null;
  sort_order: number;
  created_at: Timestamp;
  updated_at: Timestamp;
}
export interface NewDiagramNode {
  diagram_id: Id;
  node_type: string;
  label?: string | null;
  notes?: string | null;
  position_x?: number | null;
  position_y?: number | null;
  width?: number | null;
  height?: number | null;
  style_data?: string | null;
  parent_id?: Id | null;
  sort_order?: number | null;
}
export type UpdateDiagramNode = Partial<Omit<NewDiagramNode, 'diagram_id' | 'node_type'>> & {
  node_type?: string | null;
};

export interface DiagramEdge {
  id: Id;
  diagram_id: Id;
  source_node_id: Id;
  target_node_id: Id;
  edge_type: string;
  label: string | null;
  style_data: string | null;
  created_at: Timestamp;
}
export interface NewDiagramEdge {
  diagram_id: Id;
  source_node_id: Id;
  target_node_id: Id;
  label?: string | null;
  edge_type?: string | null;
  style_data?: string | null;
}
export interface UpdateDiagramEdge {
  edge_type?: string | null;
  label?: string | null;
  style_data?: string | null;
}

export interface NodeAttachment {
  id: Id;
  node_id: Id;
  attachment_type: 'screenshot' | 'recording' | string;
  screenshot_id: Id | null;
  recording_id: Id | null;
  timestamp_ms: number | null;
  sort_order: number;
  created_at: Timestamp;
}
export interface NewNodeAttachment {
  node_id: Id;
  attachment_type: string;
  screenshot_id?: Id | null;
  recording_id?: Id | null;
  timestamp_ms?: number | null;
  sort_order?: number | null;
}

export interface DiagramWithData {
  diagram: Diagram;
  nodes: DiagramNode[];
  edges: DiagramEdge[];
}

export interface ArchitectureDoc {
  id: Id;
  app_id: Id;
  name: string;
  icon: string | null;
  sort_order: number;
  created_at: Timestamp;
  updated_at: Timestamp;
}
export interface NewArchitectureDoc {
  app_id: Id;
  name: string;
  icon?: string | null;
  sort_order?: number | null;
}
export interface UpdateArchitectureDoc {
  name?: string | null;
  icon?: string | null;
  sort_order?: number | null;
}
export interface ArchitectureDocBlock {
  id: Id;
  doc_id: Id;
  block_type: string;
  content: string;
  checked: number | null;
  language: string | null;
  callout_type: string | null;
  image_path: string | null;
  image_caption: string | null;
  collapsed: number | null;
  mermaid_code: string | null;
  indent_level: number;
  sort_order: number;
  created_at: Timestamp;
  updated_at: Timestamp;
}
export interface NewArchitectureDocBlock {
  doc_id: Id;
  block_type: string;
  content?: string | null;
  checked?: boolean | null;
  language?: string | null;
  callout_type?: string | null;
  image_path?: string | null;
  image_caption?: string | null;
  collapsed?: boolean | null;
  mermaid_code?: string | null;
  indent_level?: number | null;
  sort_order?: number | null;
}
export type UpdateArchitectureDocBlock = Partial<Omit<NewArchitectureDocBlock, 'doc_id'>>;
export interface ArchitectureDocWithBlocks {
  doc: ArchitectureDoc;
  blocks: ArchitectureDocBlock[];
}

// ---- AI --------------------------------------------------------------------

export interface AICapabilities {
  streaming: boolean;
  vision: boolean;
  embeddings: boolean;
  function_calling: boolean;
}
export interface AIStatus {
  configured: boolean;
  provider: string | null;
  capabilities: AICapabilities | null;
}
export interface ProviderStatus {
  provider: string;
  available: boolean;
  capabilities: AICapabilities;
  models: string[];
  error: string | null;
}
export interface AIMessage {
  role: 'system' | 'user' | 'assistant';
  content: string;
}
export interface CompletionOptions {
  max_tokens?: number | null;
  temperature?: number | null;
  stop_sequences?: string[] | null;
  model?: string | null;
}
export interface TokenUsage {
  prompt_tokens: number;
  completion_tokens: number;
  total_tokens: number;
}
export interface CompletionResponse {
  content: string;
  model: string;
  usage: TokenUsage | null;
  finish_reason: string | null;
}

// ---- demos, effects and the video editor -----------------------------------
// These tables are wide and their editors own their shapes; the client types
// only the fields everyone relies on.

export interface RowBase {
  id: Id;
  [column: string]: unknown;
}
export type Fields = Record<string, unknown>;

export interface Demo extends RowBase {
  app_id: Id;
  name: string;
  format: string;
  width: number;
  height: number;
  frame_rate: number;
  duration_ms: number;
  thumbnail_path: string | null;
  export_path: string | null;
  created_at: Timestamp;
  updated_at: Timestamp;
}
export interface DemoVideo extends RowBase {
  demo_id: Id;
  name: string;
  file_path: string;
  thumbnail_path: string | null;
  duration_ms: number;
  width: number;
  height: number;
  frame_rate: number;
  file_size: number | null;
  format: string;
  created_at: Timestamp;
  updated_at: Timestamp;
}
export interface DemoWithData {
  demo: Demo;
  background: RowBase | null;
  tracks: RowBase[];
  clips: RowBase[];
  zoomClips: RowBase[];
  blurClips: RowBase[];
  panClips: RowBase[];
  assets: RowBase[];
}
export interface VideoEditorData {
  video: DemoVideo;
  background: RowBase | null;
  tracks: RowBase[];
  clips: RowBase[];
  zoomClips: RowBase[];
  blurClips: RowBase[];
  panClips: RowBase[];
  assets: RowBase[];
}
export interface DemoLink {
  id: Id;
  demo_id: Id;
  recording_id?: Id;
  screenshot_id?: Id;
  sort_order: number;
  created_at: Timestamp;
}

// ---- rendering -------------------------------------------------------------

export interface MediaProbeResult {
  has_audio: boolean;
  has_video: boolean;
  duration_ms: number;
  width: number;
  height: number;
}
/** Render input; built by the export dialog from the open timeline. */
export interface RenderDemoConfig {
  width: number;
  height: number;
  frame_rate: number;
  duration_ms: number;
  format: string;
  quality: string;
  output_path: string;
  background: Fields | null;
  clips: Fields[];
  zoom_clips: Fields[] | null;
  blur_clips: Fields[] | null;
  pan_clips: Fields[] | null;
}

export interface AppInfo {
  name: string;
  version: string;
  data_dir: string;
}
