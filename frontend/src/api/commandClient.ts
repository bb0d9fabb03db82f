// One method per back-end command. Each method is a single invoke through the
// shell bridge with a fixed argument object; the promise is handed back as it
// is (it rejects with the back end's error text). Caching, retries and error
// messages belong to the stores and views, not here.
import { invoke } from '@/bridge';
import { createNativeCapture } from './nativeCapture';
import type * as T from './types';

export type * from './types';

// One key per positional argument, in the order the back end names them.
type ArgKeys<A extends unknown[]> = { [I in keyof A]-?: string };

// A method whose positional arguments go out under `keys`. Arguments the
// caller leaves out stay absent (the bridge sends JSON, which has no undefined).
function command<A extends unknown[] = [], R = unknown>(name: string, ...keys: ArgKeys<A>) {
  return (...args: A): Promise<R> => {
    const payload: Record<string, unknown> = {};
    keys.forEach((key, i) => {
      if (args[i] !== undefined) payload[key] = args[i];
    });
    return invoke<R>(name, payload);
  };
}

// The general list commands take an optional filter; without one they ask
// for everything, which the back end reads as an empty filter record.
function listCommand<F, R>(name: string) {
  return (filter?: F): Promise<R> => invoke<R>(name, { filter: filter ?? {} });
}

type Id = string;
type Nullable<V> = V | null | undefined;
type Row = T.RowBase;
type Fields = T.Fields;

const apps = {
  create: command<[newApp: T.NewApp], T.App>('create_app', 'newApp'),
  get: command<[id: Id], T.App>('get_app', 'id'),
  list: listCommand<T.AppFilter, T.App[]>('list_apps'),
  update: command<[id: Id, updates: T.UpdateApp], T.App>('update_app', 'id', 'updates'),
  delete: command<[id: Id], null>('delete_app', 'id'),
  count: command<[], number>('count_apps'),
};

const tests = {
  create: command<[newTest: T.NewTest], T.Test>('create_test', 'newTest'),
  get: command<[id: Id], T.Test>('get_test', 'id'),
  list: listCommand<T.TestFilter, T.Test[]>('list_tests'),
  listByApp: command<[appId: Id], T.Test[]>('list_tests_by_app', 'appId'),
  update: command<[id: Id, updates: T.UpdateTest], T.Test>('update_test', 'id', 'updates'),
  delete: command<[id: Id], null>('delete_test', 'id'),
  countByApp: command<[appId: Id], number>('count_tests_by_app', 'appId'),
  countByStatus: command<[status: string], number>('count_tests_by_status', 'status'),
};

const recordings = {
  create: command<[newRecording: T.NewRecording], T.Recording>('create_recording', 'newRecording'),
  get: command<[id: Id], T.Recording>('get_recording', 'id'),
  list: listCommand<T.RecordingFilter, T.Recording[]>('list_recordings'),
  listByTest: command<[testId: Id], T.Recording[]>('list_recordings_by_test', 'testId'),
  update: command<[id: Id, updates: T.UpdateRecording], T.Recording>('update_recording', 'id', 'updates'),
  delete: command<[id: Id], null>('delete_recording', 'id'),
};

const annotations = {
  create: command<[newAnnotation: T.NewAnnotation], T.Annotation>('create_annotation', 'newAnnotation'),
  get: command<[id: Id], T.Annotation>('get_annotation', 'id'),
  list: command<[recordingId: Id], T.Annotation[]>('list_annotations', 'recordingId'),
  update: command<[id: Id, updates: T.UpdateAnnotation], T.Annotation>('update_annotation', 'id', 'updates'),
  delete: command<[id: Id], null>('delete_annotation', 'id'),
};

type CaptureTarget = [appId?: Nullable<Id>, testId?: Nullable<Id>, title?: Nullable<string>];

// The back end takes the recording's options as fourteen flat arguments, all
// of them present (null when not chosen).
function startRecording(options: T.StartRecordingOptions = {}): Promise<T.Recording> {
  const bounds = options.bounds ?? null;
  return invoke<T.Recording>('start_recording', {
    appId: options.appId ?? null,
    testId: options.explorationId ?? options.testId ?? null,
    name: options.name ?? null,
    windowId: options.windowId ?? null,
    boundsX: bounds?.x ?? null,
    boundsY: bounds?.y ?? null,
    boundsWidth: bounds?.width ?? null,
    boundsHeight: bounds?.height ?? null,
    displayId: options.displayId ?? null,
    audioDevice: options.audioDevice ?? null,
    showCursor: options.showCursor ?? null,
    recordWebcam: options.recordWebcam ?? null,
    webcamAudioDevice: options.webcamAudioDevice ?? null,
    webcamVideoDevice: options.webcamVideoDevice ?? null,
  });
}

const capture = {
  screenshot: command<CaptureTarget, T.Screenshot>('capture_screenshot', 'appId', 'testId', 'title'),
  fullscreenScreenshot: command<CaptureTarget, T.Screenshot>(
    'capture_fullscreen_screenshot',
    'appId',
    'testId',
    'title',
  ),
  windowScreenshot: command<
    [
      appId: Nullable<Id>,
      testId: Nullable<Id>,
      title: Nullable<string>,
      windowOwner: string,
      windowName: string,
      windowId: number,
    ],
    T.Screenshot
  >('capture_window_screenshot', 'appId', 'testId', 'title', 'windowOwner', 'windowName', 'windowId'),
  saveVideoFrameScreenshot: command<
    [
      base64Data: string,
      appId?: Nullable<Id>,
      testId?: Nullable<Id>,
      title?: Nullable<string>,
      recordingId?: Nullable<Id>,
      timestampMs?: Nullable<number>,
    ],
    T.Screenshot
  >('save_video_frame_screenshot', 'base64Data', 'appId', 'testId', 'title', 'recordingId', 'timestampMs'),
  listWindows: command<[], T.CapturableWindow[]>('list_windows'),
  listDisplays: command<[], T.CaptureDisplay[]>('list_displays'),
  listAudioDevices: command<[], T.AudioInputDevice[]>('list_audio_devices'),
  listWebcamAudioDevices: command<[], T.WebcamDevice[]>('list_webcam_audio_devices'),
  listWebcamVideoDevices: command<[], T.WebcamDevice[]>('list_webcam_video_devices'),
  startRecording,
  stopRecording: command<[], T.Recording>('stop_recording'),
  isRecording: command<[], boolean>('is_recording'),
  getCurrentRecordingId: command<[], Id | null>('get_current_recording_id'),
  cancelRecording: command<[], null>('cancel_recording'),
  exportAsset: command<[sourcePath: string, filename?: Nullable<string>], string>(
    'export_asset',
    'sourcePath',
    'filename',
  ),
  openPrivacySettings: command<[setting: T.PrivacySetting], null>('open_privacy_settings', 'setting'),
  checkCameraPermission: command<[], string>('check_camera_permission'),
  requestCameraPermission: command<[], null>('request_camera_permission'),
  checkMicrophonePermission: command<[], string>('check_microphone_permission'),
  requestMicrophonePermission: command<[], null>('request_microphone_permission'),
};

const issues = {
  create: command<[newIssue: T.NewIssue], T.Issue>('create_issue', 'newIssue'),
  get: command<[id: Id], T.Issue>('get_issue', 'id'),
  getByNumber: command<[number: number], T.Issue>('get_issue_by_number', 'number'),
  list: listCommand<T.IssueFilter, T.Issue[]>('list_issues'),
  update: command<[id: Id, updates: T.UpdateIssue], T.Issue>('update_issue', 'id', 'updates'),
  delete: command<[id: Id], null>('delete_issue', 'id'),
  countByStatus: command<[status: string], number>('count_issues_by_status', 'status'),
  countByPriority: command<[priority: string], number>('count_issues_by_priority', 'priority'),
};

const checklist = {
  create: command<[newItem: T.NewChecklistItem], T.ChecklistItem>('create_checklist_item', 'newItem'),
  get: command<[id: Id], T.ChecklistItem>('get_checklist_item', 'id'),
  list: listCommand<T.ChecklistFilter, T.ChecklistItem[]>('list_checklist_items'),
  update: command<[id: Id, updates: T.UpdateChecklistItem], T.ChecklistItem>(
    'update_checklist_item',
    'id',
    'updates',
  ),
  delete: command<[id: Id], null>('delete_checklist_item', 'id'),
  reorder: command<[ids: Id[]], null>('reorder_checklist_items', 'ids'),
  getCounts: command<[], T.ChecklistCounts>('get_checklist_counts'),
};

const screenshots = {
  create: command<[newScreenshot: T.NewScreenshot], T.Screenshot>('create_screenshot', 'newScreenshot'),
  get: command<[id: Id], T.Screenshot>('get_screenshot', 'id'),
  list: listCommand<T.ScreenshotFilter, T.Screenshot[]>('list_screenshots'),
  update: command<[id: Id, updates: T.UpdateScreenshot], T.Screenshot>('update_screenshot', 'id', 'updates'),
  delete: command<[id: Id], null>('delete_screenshot', 'id'),
  createDrawing: command<[newDrawing: T.NewScreenshotDrawing], T.ScreenshotDrawing>(
    'create_screenshot_drawing',
    'newDrawing',
  ),
  listDrawings: command<[screenshotId: Id], T.ScreenshotDrawing[]>('list_screenshot_drawings', 'screenshotId'),
  deleteDrawing: command<[id: Id], null>('delete_screenshot_drawing', 'id'),
  deleteAllDrawings: command<[screenshotId: Id], null>('delete_all_screenshot_drawings', 'screenshotId'),
  bulkCreateDrawings: command<[drawings: T.NewScreenshotDrawing[]], T.ScreenshotDrawing[]>(
    'bulk_create_screenshot_drawings',
    'drawings',
  ),
  bulkReplaceDrawings: command<[screenshotId: Id, drawings: T.NewScreenshotDrawing[]], T.ScreenshotDrawing[]>(
    'bulk_replace_screenshot_drawings',
    'screenshotId',
    'drawings',
  ),
  createMarker: command<[newMarker: T.NewScreenshotMarker], T.ScreenshotMarker>(
    'create_screenshot_marker',
    'newMarker',
  ),
  getMarker: command<[id: Id], T.ScreenshotMarker>('get_screenshot_marker', 'id'),
  listMarkers: command<[screenshotId: Id], T.ScreenshotMarker[]>('list_screenshot_markers', 'screenshotId'),
  listMarkersByTest: command<[testId: Id], T.ScreenshotMarker[]>('list_screenshot_markers_by_test', 'testId'),
  updateMarker: command<[id: Id, updates: T.UpdateScreenshotMarker], T.ScreenshotMarker>(
    'update_screenshot_marker',
    'id',
    'updates',
  ),
  deleteMarker: command<[id: Id], null>('delete_screenshot_marker', 'id'),
  deleteAllMarkers: command<[screenshotId: Id], null>('delete_all_screenshot_markers', 'screenshotId'),
  bulkCreateMarkers: command<[markers: T.NewScreenshotMarker[]], T.ScreenshotMarker[]>(
    'bulk_create_screenshot_markers',
    'markers',
  ),
  bulkReplaceMarkers: command<[screenshotId: Id, markers: T.NewScreenshotMarker[]], T.ScreenshotMarker[]>(
    'bulk_replace_screenshot_markers',
    'screenshotId',
    'markers',
  ),
};

type TagTarget = [taggableType: T.TaggableType, taggableId: Id];

const tags = {
  create: command<[newTag: T.NewTag], T.Tag>('create_tag', 'newTag'),
  get: command<[id: Id], T.Tag>('get_tag', 'id'),
  list: command<[], T.Tag[]>('list_tags'),
  update: command<[id: Id, updates: T.UpdateTag], T.Tag>('update_tag', 'id', 'updates'),
  delete: command<[id: Id], null>('delete_tag', 'id'),
  addToEntity: command<[tagId: Id, ...TagTarget], null>(
    'add_tag_to_entity',
    'tagId',
    'taggableType',
    'taggableId',
  ),
  removeFromEntity: command<[tagId: Id, ...TagTarget], null>(
    'remove_tag_from_entity',
    'tagId',
    'taggableType',
    'taggableId',
  ),
  getForEntity: command<TagTarget, T.Tag[]>('get_tags_for_entity', 'taggableType', 'taggableId'),
};

const settings = {
  get: command<[key: string], string | null>('get_setting', 'key'),
  set: command<[key: string, value: string], null>('set_setting', 'key', 'value'),
  delete: command<[key: string], null>('delete_setting', 'key'),
  getAll: command<[], T.Setting[]>('get_all_settings'),
  getBool: command<[key: string], boolean | null>('get_bool_setting', 'key'),
  setBool: command<[key: string, value: boolean], null>('set_bool_setting', 'key', 'value'),
  getInt: command<[key: string], number | null>('get_int_setting', 'key'),
  setInt: command<[key: string, value: number], null>('set_int_setting', 'key', 'value'),
};

const appInfo = {
  greet: command<[name: string], string>('greet', 'name'),
  getInfo: command<[], T.AppInfo>('get_app_info'),
};

const ai = {
  checkAvailability: command<[], T.ProviderStatus[]>('check_ai_availability'),
  getStatus: command<[], T.AIStatus>('get_ai_status'),
  configureProvider: command<[provider: string, model?: Nullable<string>], null>(
    'configure_ai_provider',
    'provider',
    'model',
  ),
  setApiKey: command<[provider: string, apiKey: string], null>('set_ai_api_key', 'provider', 'apiKey'),
  removeApiKey: command<[provider: string], null>('remove_ai_api_key', 'provider'),
  complete: command<[messages: T.AIMessage[], options?: T.CompletionOptions | null], T.CompletionResponse>(
    'ai_complete',
    'messages',
    'options',
  ),
  describeScreenshot: command<[imagePath: string], string>('ai_describe_screenshot', 'imagePath'),
  listModels: command<[], string[]>('ai_list_models'),
  generateIssuePrompt: command<
    [
      issueTitle: string,
      issueDescription?: Nullable<string>,
      stepsToReproduce?: Nullable<string>,
      expectedBehavior?: Nullable<string>,
      actualBehavior?: Nullable<string>,
    ],
    string
  >(
    'ai_generate_issue_prompt',
    'issueTitle',
    'issueDescription',
    'stepsToReproduce',
    'expectedBehavior',
    'actualBehavior',
  ),
  restoreConfiguration: command<[], boolean>('restore_ai_configuration'),
};

const documentBlocks = {
  create: command<[newBlock: T.NewDocumentBlock], T.DocumentBlock>('create_document_block', 'newBlock'),
  get: command<[id: Id], T.DocumentBlock>('get_document_block', 'id'),
  list: command<[testId: Id], T.DocumentBlock[]>('list_document_blocks', 'testId'),
  update: command<[id: Id, updates: T.UpdateDocumentBlock], T.DocumentBlock>(
    'update_document_block',
    'id',
    'updates',
  ),
  delete: command<[id: Id], null>('delete_document_block', 'id'),
  deleteAll: command<[testId: Id], null>('delete_all_document_blocks', 'testId'),
  bulkReplace: command<[testId: Id, blocks: T.NewDocumentBlock[]], T.DocumentBlock[]>(
    'bulk_replace_document_blocks',
    'testId',
    'blocks',
  ),
};

const explorationTodos = {
  create: command<[newTodo: T.NewExplorationTodo], T.ExplorationTodo>('create_exploration_todo', 'newTodo'),
  get: command<[id: Id], T.ExplorationTodo>('get_exploration_todo', 'id'),
  list: command<[testId: Id], T.ExplorationTodo[]>('list_exploration_todos', 'testId'),
  update: command<[id: Id, updates: T.UpdateExplorationTodo], T.ExplorationTodo>(
    'update_exploration_todo',
    'id',
    'updates',
  ),
  delete: command<[id: Id], null>('delete_exploration_todo', 'id'),
  deleteAll: command<[testId: Id], null>('delete_all_exploration_todos', 'testId'),
  bulkReplace: command<[testId: Id, todos: T.NewExplorationTodo[]], T.ExplorationTodo[]>(
    'bulk_replace_exploration_todos',
    'testId',
    'todos',
  ),
};

const video = {
  trim: command<[recordingId: Id, startMs: number, endMs: number], null>(
    'trim_video',
    'recordingId',
    'startMs',
    'endMs',
  ),
  cut: command<[recordingId: Id, startMs: number, endMs: number, newName: string], T.Recording>(
    'cut_video',
    'recordingId',
    'startMs',
    'endMs',
    'newName',
  ),
  probe: command<[path: string], T.MediaProbeResult>('probe_media', 'path'),
};

const demoRender = {
  render: command<[config: T.RenderDemoConfig]>('render_demo', 'config'),
  renderBackground: command<[exportId: string, config: T.RenderDemoConfig], string>(
    'render_demo_background',
    'exportId',
    'config',
  ),
  renderNative: command<[exportId: string, config: T.RenderDemoConfig], string>(
    'render_demo_native',
    'exportId',
    'config',
  ),
};

const diagrams = {
  create: command<[newDiagram: T.NewDiagram], T.Diagram>('create_diagram', 'newDiagram'),
  get: command<[id: Id], T.Diagram>('get_diagram', 'id'),
  getWithData: command<[id: Id], T.DiagramWithData>('get_diagram_with_data', 'id'),
  list: listCommand<T.DiagramFilter, T.Diagram[]>('list_diagrams'),
  listByTest: command<[testId: Id], T.Diagram[]>('list_diagrams_by_test', 'testId'),
  listByArchitectureDoc: command<[docId: Id], T.Diagram[]>('list_diagrams_by_architecture_doc', 'docId'),
  update: command<[id: Id, updates: T.UpdateDiagram], T.Diagram>('update_diagram', 'id', 'updates'),
  delete: command<[id: Id], null>('delete_diagram', 'id'),
  countByTest: command<[testId: Id], number>('count_diagrams_by_test', 'testId'),
  createNode: command<[newNode: T.NewDiagramNode], T.DiagramNode>('create_diagram_node', 'newNode'),
  getNode: command<[id: Id], T.DiagramNode>('get_diagram_node', 'id'),
  listNodes: command<[diagramId: Id], T.DiagramNode[]>('list_diagram_nodes', 'diagramId'),
  updateNode: command<[id: Id, updates: T.UpdateDiagramNode], T.DiagramNode>(
    'update_diagram_node',
    'id',
    'updates',
  ),
  deleteNode: command<[id: Id], null>('delete_diagram_node', 'id'),
  bulkUpdateNodes: command<[updates: [Id, T.UpdateDiagramNode][]], null>('bulk_update_diagram_nodes', 'updates'),
  createEdge: command<[newEdge: T.NewDiagramEdge], T.DiagramEdge>('create_diagram_edge', 'newEdge'),
  getEdge: command<[id: Id], T.DiagramEdge>('get_diagram_edge', 'id'),
  listEdges: command<[diagramId: Id], T.DiagramEdge[]>('list_diagram_edges', 'diagramId'),
  updateEdge: command<[id: Id, updates: T.UpdateDiagramEdge], T.DiagramEdge>(
    'update_diagram_edge',
    'id',
    'updates',
  ),
  deleteEdge: command<[id: Id], null>('delete_diagram_edge', 'id'),
  createAttachment: command<[newAttachment: T.NewNodeAttachment], T.NodeAttachment>(
    'create_node_attachment',
    'newAttachment',
  ),
  getAttachment: command<[id: Id], T.NodeAttachment>('get_node_attachment', 'id'),
  listAttachments: command<[nodeId: Id], T.NodeAttachment[]>('list_node_attachments', 'nodeId'),
  deleteAttachment: command<[id: Id], null>('delete_node_attachment', 'id'),
  deleteAllAttachments: command<[nodeId: Id], null>('delete_all_node_attachments', 'nodeId'),
};

const architectureDocs = {
  create: command<[newDoc: T.NewArchitectureDoc], T.ArchitectureDoc>('create_architecture_doc', 'newDoc'),
  get: command<[id: Id], T.ArchitectureDoc>('get_architecture_doc', 'id'),
  getWithBlocks: command<[id: Id], T.ArchitectureDocWithBlocks>('get_architecture_doc_with_blocks', 'id'),
  list: command<[appId: Id], T.ArchitectureDoc[]>('list_architecture_docs', 'appId'),
  update: command<[id: Id, updates: T.UpdateArchitectureDoc], T.ArchitectureDoc>(
    'update_architecture_doc',
    'id',
    'updates',
  ),
  delete: command<[id: Id], null>('delete_architecture_doc', 'id'),
  count: command<[appId: Id], number>('count_architecture_docs', 'appId'),
  reorder: command<[docIds: Id[]], null>('reorder_architecture_docs', 'docIds'),
  createBlock: command<[newBlock: T.NewArchitectureDocBlock], T.ArchitectureDocBlock>(
    'create_architecture_doc_block',
    'newBlock',
  ),
  getBlock: command<[id: Id], T.ArchitectureDocBlock>('get_architecture_doc_block', 'id'),
  listBlocks: command<[docId: Id], T.ArchitectureDocBlock[]>('list_architecture_doc_blocks', 'docId'),
  updateBlock: command<[id: Id, updates: T.UpdateArchitectureDocBlock], T.ArchitectureDocBlock>(
    'update_architecture_doc_block',
    'id',
    'updates',
  ),
  deleteBlock: command<[id: Id], null>('delete_architecture_doc_block', 'id'),
  deleteAllBlocks: command<[docId: Id], null>('delete_all_architecture_doc_blocks', 'docId'),
  bulkReplaceBlocks: command<[docId: Id, blocks: T.NewArchitectureDocBlock[]], T.ArchitectureDocBlock[]>(
    'bulk_replace_architecture_doc_blocks',
    'docId',
    'blocks',
  ),
};

/** Region of the screen as [x, y, width, height]. */
export type NativeRegion = [number, number, number, number];
export interface NativeRecordingOptions {
  codec: string | null;
  bitrate: number | null;
  fps: number | null;
  keyframe_interval: number | null;
  retina_capture: boolean | null;
  capture_cursor: boolean | null;
  capture_audio: boolean | null;
}
export interface NativeScreenshotOptions {
  retina_capture: boolean | null;
  capture_cursor: boolean | null;
}
type NativeTarget<O> = [
  appId: Id | null,
  testId: Id | null,
  name: string | null,
  windowId: number | null,
  displayId: number | null,
  region: NativeRegion | null,
  options: O | null,
];

// Used only by the capture facade. Most of these have no handler in this back
// end; their rejection is what sends the facade to its fallbacks.
export const nativeCommands = {
  checkPermission: command<[], boolean>('check_native_capture_permission'),
  requestPermission: command<[], unknown>('request_native_capture_permission'),
  listWindows: command<[], T.NativeWindowInfo[]>('list_windows_native'),
  listDisplays: command<[], T.NativeDisplayInfo[]>('list_displays_native'),
  startRecording: command<NativeTarget<NativeRecordingOptions>, T.Recording>(
    'start_native_recording',
    'appId',
    'testId',
    'name',
    'windowId',
    'displayId',
    'region',
    'options',
  ),
  stopRecording: command<[], T.Recording>('stop_native_recording'),
  cancelRecording: command<[], null>('cancel_native_recording'),
  isRecording: command<[], boolean>('is_native_recording'),
  getRecordingId: command<[], Id | null>('get_native_recording_id'),
  getRecordingDuration: command<[], number>('get_native_recording_duration'),
  captureScreenshot: command<NativeTarget<NativeScreenshotOptions>, T.Screenshot>(
    'capture_native_screenshot',
    'appId',
    'testId',
    'title',
    'windowId',
    'displayId',
    'region',
    'options',
  ),
};

const demos = {
  list: command<[filter: { app_id: Id }], T.Demo[]>('demos_list', 'filter'),
  get: command<[id: Id], T.Demo>('demos_get', 'id'),
  getWithData: command<[id: Id], T.DemoWithData>('demos_get_with_data', 'id'),
  create: command<[data: Fields], T.Demo>('demos_create', 'data'),
  update: command<[id: Id, updates: Fields], T.Demo>('demos_update', 'id', 'updates'),
  delete: command<[id: Id], null>('demos_delete', 'id'),
};

const demoBackgrounds = {
  get: command<[demoId: Id], Row | null>('demo_backgrounds_get', 'demoId'),
  create: command<[data: Fields], Row>('demo_backgrounds_create', 'data'),
  update: command<[id: Id, updates: Fields], Row>('demo_backgrounds_update', 'id', 'updates'),
  delete: command<[id: Id], null>('demo_backgrounds_delete', 'id'),
};

const demoTracks = {
  list: command<[demoId: Id], Row[]>('demo_tracks_list', 'demoId'),
  create: command<[data: Fields], Row>('demo_tracks_create', 'data'),
  update: command<[id: Id, updates: Fields], Row>('demo_tracks_update', 'id', 'updates'),
  delete: command<[id: Id], null>('demo_tracks_delete', 'id'),
  reorder: command<[demoId: Id, trackIds: Id[]], null>('demo_tracks_reorder', 'demoId', 'trackIds'),
};

const demoClips = {
  list: command<[trackId: Id], Row[]>('demo_clips_list', 'trackId'),
  create: command<[data: Fields], Row>('demo_clips_create', 'data'),
  update: command<[id: Id, updates: Fields], Row>('demo_clips_update', 'id', 'updates'),
  delete: command<[id: Id], null>('demo_clips_delete', 'id'),
};

const demoZoomClips = {
  list: command<[trackId: Id], Row[]>('demo_zoom_clips_list', 'trackId'),
  create: command<[data: Fields], Row>('demo_zoom_clips_create', 'data'),
  update: command<[id: Id, updates: Fields], Row>('demo_zoom_clips_update', 'id', 'updates'),
  delete: command<[id: Id], null>('demo_zoom_clips_delete', 'id'),
};

const demoBlurClips = {
  list: command<[trackId: Id], Row[]>('demo_blur_clips_list', 'trackId'),
  create: command<[data: Fields], Row>('demo_blur_clips_create', 'data'),
  update: command<[id: Id, updates: Fields], Row>('demo_blur_clips_update', 'id', 'updates'),
  delete: command<[id: Id], null>('demo_blur_clips_delete', 'id'),
};

const demoPanClips = {
  list: command<[trackId: Id], Row[]>('demo_pan_clips_list', 'trackId'),
  create: command<[data: Fields], Row>('demo_pan_clips_create', 'data'),
  update: command<[id: Id, updates: Fields], Row>('demo_pan_clips_update', 'id', 'updates'),
  delete: command<[id: Id], null>('demo_pan_clips_delete', 'id'),
};

const demoAssets = {
  list: command<[demoId: Id], Row[]>('demo_assets_list', 'demoId'),
  create: command<[data: Fields], Row>('demo_assets_create', 'data'),
  update: command<[id: Id, updates: Fields], Row>('demo_assets_update', 'id', 'updates'),
  delete: command<[id: Id], null>('demo_assets_delete', 'id'),
};

const demoRecordings = {
  list: command<[demoId: Id], T.DemoLink[]>('demo_recordings_list', 'demoId'),
  listWithData: command<[demoId: Id], T.Recording[]>('demo_recordings_list_with_data', 'demoId'),
  add: command<[data: { demo_id: Id; recording_id: Id; sort_order?: number | null }], T.DemoLink>(
    'demo_recordings_add',
    'data',
  ),
  remove: command<[demoId: Id, recordingId: Id], null>('demo_recordings_remove', 'demoId', 'recordingId'),
};

const demoScreenshots = {
  list: command<[demoId: Id], T.DemoLink[]>('demo_screenshots_list', 'demoId'),
  listWithData: command<[demoId: Id], T.Screenshot[]>('demo_screenshots_list_with_data', 'demoId'),
  add: command<[data: { demo_id: Id; screenshot_id: Id; sort_order?: number | null }], T.DemoLink>(
    'demo_screenshots_add',
    'data',
  ),
  remove: command<[demoId: Id, screenshotId: Id], null>('demo_screenshots_remove', 'demoId', 'screenshotId'),
};

const demoVideos = {
  list: command<[demoId: Id], T.DemoVideo[]>('demo_videos_list', 'demoId'),
  get: command<[id: Id], T.DemoVideo>('demo_videos_get', 'id'),
  create: command<[data: Fields], T.DemoVideo>('demo_videos_create', 'data'),
  // This one command takes its changes under `data`, not `updates`.
  update: command<[id: Id, data: Fields], T.DemoVideo>('demo_videos_update', 'id', 'data'),
  delete: command<[id: Id], null>('demo_videos_delete', 'id'),
};

const videoEditor = {
  getWithData: command<[videoId: Id], T.VideoEditorData>('video_editor_get_with_data', 'videoId'),
};

const videoBackgrounds = {
  get: command<[videoId: Id], Row | null>('video_backgrounds_get', 'videoId'),
  create: command<[data: Fields], Row>('video_backgrounds_create', 'data'),
  update: command<[id: Id, updates: Fields], Row>('video_backgrounds_update', 'id', 'updates'),
  delete: command<[id: Id], null>('video_backgrounds_delete', 'id'),
};

const videoTracks = {
  list: command<[videoId: Id], Row[]>('video_tracks_list', 'videoId'),
  create: command<[data: Fields], Row>('video_tracks_create', 'data'),
  update: command<[id: Id, updates: Fields], Row>('video_tracks_update', 'id', 'updates'),
  delete: command<[id: Id], null>('video_tracks_delete', 'id'),
  reorder: command<[videoId: Id, trackIds: Id[]], null>('video_tracks_reorder', 'videoId', 'trackIds'),
};

const videoClips = {
  list: command<[trackId: Id], Row[]>('video_clips_list', 'trackId'),
  get: command<[id: Id], Row>('video_clips_get', 'id'),
  create: command<[data: Fields], Row>('video_clips_create', 'data'),
  update: command<[id: Id, updates: Fields], Row>('video_clips_update', 'id', 'updates'),
  delete: command<[id: Id], null>('video_clips_delete', 'id'),
};

const videoZoomClips = {
  list: command<[trackId: Id], Row[]>('video_zoom_clips_list', 'trackId'),
  create: command<[data: Fields], Row>('video_zoom_clips_create', 'data'),
  update: command<[id: Id, updates: Fields], Row>('video_zoom_clips_update', 'id', 'updates'),
  delete: command<[id: Id], null>('video_zoom_clips_delete', 'id'),
};

const videoBlurClips = {
  list: command<[trackId: Id], Row[]>('video_blur_clips_list', 'trackId'),
  create: command<[data: Fields], Row>('video_blur_clips_create', 'data'),
  update: command<[id: Id, updates: Fields], Row>('video_blur_clips_update', 'id', 'updates'),
  delete: command<[id: Id], null>('video_blur_clips_delete', 'id'),
};

const videoPanClips = {
  list: command<[trackId: Id], Row[]>('video_pan_clips_list', 'trackId'),
  create: command<[data: Fields], Row>('video_pan_clips_create', 'data'),
  update: command<[id: Id, updates: Fields], Row>('video_pan_clips_update', 'id', 'updates'),
  delete: command<[id: Id], null>('video_pan_clips_delete', 'id'),
};

const videoAssets = {
  list: command<[videoId: Id], Row[]>('video_assets_list', 'videoId'),
  create: command<[data: Fields], Row>('video_assets_create', 'data'),
  update: command<[id: Id, updates: Fields], Row>('video_assets_update', 'id', 'updates'),
  delete: command<[id: Id], null>('video_assets_delete', 'id'),
};

// No handler in this back end; kept so every caller gets the shell's
// not-found rejection rather than a missing method.
const demoExport = {
  start: command<[demoId: Id, config: Fields]>('demo_export_start', 'demoId', 'config'),
  progress: command<[exportId: string]>('demo_export_progress', 'exportId'),
  cancel: command<[exportId: string], null>('demo_export_cancel', 'exportId'),
};

const features = {
  create: command<[newFeature: T.NewFeature], T.Feature>('create_feature', 'newFeature'),
  get: command<[id: Id], T.Feature>('get_feature', 'id'),
  // Unlike the other general lists, an omitted filter stays omitted.
  list: command<[filter?: T.FeatureFilter], T.Feature[]>('list_features', 'filter'),
  listByApp: command<[appId: Id], T.Feature[]>('list_features_by_app', 'appId'),
  update: command<[id: Id, updates: T.UpdateFeature], T.Feature>('update_feature', 'id', 'updates'),
  delete: command<[id: Id], null>('delete_feature', 'id'),
  reorder: command<[appId: Id, featureIds: Id[]], null>('reorder_features', 'appId', 'featureIds'),
};

export type CaptureCommands = typeof capture;
export type NativeCommands = typeof nativeCommands;

export const nativeCapture = createNativeCapture(capture, nativeCommands);

export const commandClient = {
  apps,
  tests,
  recordings,
  annotations,
  capture,
  issues,
  checklist,
  screenshots,
  tags,
  settings,
  appInfo,
  ai,
  documentBlocks,
  explorationTodos,
  video,
  demoRender,
  diagrams,
  architectureDocs,
  nativeCapture,
  demos,
  demoBackgrounds,
  demoTracks,
  demoClips,
  demoZoomClips,
  demoBlurClips,
  demoPanClips,
  demoAssets,
  demoRecordings,
  demoScreenshots,
  demoVideos,
  videoEditor,
  videoBackgrounds,
  videoTracks,
  videoClips,
  videoZoomClips,
  videoBlurClips,
  videoPanClips,
  videoAssets,
  demoExport,
  features,
};

export type CommandClient = typeof commandClient;
