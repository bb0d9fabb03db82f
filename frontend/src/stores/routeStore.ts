import { create } from 'zustand';

export type ExplorationTab = 'doc' | 'diagrams' | 'annotations' | 'screenshots' | 'recordings';
export type DemoViewTab = 'recordings' | 'screenshots' | 'videos';

// Where the page is: a name and the parameters its view needs. Identifiers
// are the records' text ids.
export type Route =
  | { name: 'home' }
  | { name: 'app'; appId: string }
  | { name: 'exploration'; appId: string; explorationId: string; tab?: ExplorationTab }
  | { name: 'screenshot-editor'; appId: string; explorationId: string; screenshotId: string }
  | { name: 'video-editor'; appId: string; explorationId: string; recordingId: string; timestamp?: number }
  | { name: 'diagram-editor'; appId: string; explorationId: string; diagramId: string }
  | { name: 'architecture-doc'; appId: string; docId: string }
  | { name: 'architecture-diagram-editor'; appId: string; docId: string; diagramId: string }
  | { name: 'demo-view'; appId: string; demoId: string; tab?: DemoViewTab }
  | { name: 'demo-editor'; appId: string; demoId: string; parentDemoId?: string }
  | { name: 'demo-video-editor'; appId: string; demoId: string; videoId: string; parentDemoId: string }
  | { name: 'features-kanban'; appId: string }
  | { name: 'settings' };

export type RouteName = Route['name'];

export const ROUTE_NAMES: readonly RouteName[] = [
  'home',
  'app',
  'exploration',
  'screenshot-editor',
  'video-editor',
  'diagram-editor',
  'architecture-doc',
  'architecture-diagram-editor',
  'demo-view',
  'demo-editor',
  'demo-video-editor',
  'features-kanban',
  'settings',
];

export interface RouteState {
  route: Route;
  // Routes left by navigate, oldest first.
  history: Route[];
  navigate: (route: Route) => void;
  goBack: () => void;
  canGoBack: () => boolean;
}

export const HOME_ROUTE: Route = { name: 'home' };

// Kept in memory only: every start opens the home view with no history.
export const useRouteStore = create<RouteState>()((set, get) => ({
  route: HOME_ROUTE,
  history: [],
  navigate: (route) => set((s) => ({ history: [...s.history, s.route], route })),
  goBack: () =>
    set((s) => {
      if (s.history.length === 0) return s;
      return { route: s.history[s.history.length - 1], history: s.history.slice(0, -1) };
    }),
  canGoBack: () => get().history.length > 0,
}));
