import { useRouteStore, type Route } from '@/stores/routeStore';
import { HomePlaceholder } from '@/views/HomePlaceholder';
import { Placeholder } from '@/views/Placeholder';
import { SettingsView } from '@/views/settings/SettingsView';

// The page: the view of the current in-memory route.
export function ViewRouter() {
  const route = useRouteStore((s) => s.route);
  return <RouteView route={route} />;
}

export function RouteView({ route }: { route: Route }) {
  switch (route.name) {
    case 'home':
      return <HomePlaceholder />;
    case 'app':
      return <Placeholder name="app" params={{ appId: route.appId }} />;
    case 'exploration':
      return (
        <Placeholder
          name="exploration"
          params={{ appId: route.appId, explorationId: route.explorationId, initialTab: route.tab ?? 'doc' }}
        />
      );
    case 'screenshot-editor':
      return (
        <Placeholder
          name="screenshot-editor"
          params={{ appId: route.appId, explorationId: route.explorationId, screenshotId: route.screenshotId }}
        />
      );
    case 'video-editor':
      return (
        <Placeholder
          name="video-editor"
          params={{
            appId: route.appId,
            explorationId: route.explorationId,
            recordingId: route.recordingId,
            initialTime: route.timestamp,
          }}
        />
      );
    case 'diagram-editor':
      return (
        <Placeholder
          name="diagram-editor"
          params={{ appId: route.appId, explorationId: route.explorationId, diagramId: route.diagramId }}
        />
      );
    case 'architecture-doc':
      return <Placeholder name="architecture-doc" params={{ appId: route.appId, docId: route.docId }} />;
    case 'architecture-diagram-editor':
      return (
        <Placeholder
          name="architecture-diagram-editor"
          params={{ appId: route.appId, docId: route.docId, diagramId: route.diagramId }}
        />
      );
    case 'demo-view':
      return (
        <Placeholder
          name="demo-view"
          params={{ appId: route.appId, demoId: route.demoId, initialTab: route.tab ?? 'recordings' }}
        />
      );
    case 'demo-editor':
      return (
        <Placeholder
          name="demo-editor"
          params={{ appId: route.appId, demoId: route.demoId, parentDemoId: route.parentDemoId }}
        />
      );
    case 'demo-video-editor':
      return (
        <Placeholder
          name="demo-video-editor"
          params={{ appId: route.appId, demoId: route.demoId, videoId: route.videoId, parentDemoId: route.parentDemoId }}
        />
      );
    case 'features-kanban':
      return <Placeholder name="features-kanban" params={{ appId: route.appId }} />;
    case 'settings':
      return <SettingsView />;
    default:
      // A route of a name the page does not know shows the home view.
      return <HomePlaceholder />;
  }
}
