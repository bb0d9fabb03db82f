import { afterEach, describe, expect, test, vi } from 'vitest';
import { act, cleanup, render, screen } from '@testing-library/react';
import { ViewRouter } from './ViewRouter';
import { HOME_ROUTE, ROUTE_NAMES, useRouteStore, type Route } from '@/stores/routeStore';

// Built views have their own tests; here they only say which route they serve.
vi.mock('@/views/settings/SettingsView', () => ({
  SettingsView: () => <main data-testid="placeholder" data-route="settings" />,
}));

const shown = () => {
  const el = screen.getByTestId('placeholder');
  const params: Record<string, string> = {};
  el.querySelectorAll('[data-param]').forEach((d) => (params[d.getAttribute('data-param')!] = d.textContent ?? ''));
  return { name: el.getAttribute('data-route'), params };
};

const show = (route: Route) => {
  act(() => useRouteStore.setState({ route, history: [] }));
  return shown();
};

describe('ViewRouter', () => {
  afterEach(() => {
    cleanup();
    useRouteStore.setState({ route: HOME_ROUTE, history: [] });
  });

  test('starts on home and follows navigation', () => {
    render(<ViewRouter />);
    expect(shown().name).toBe('home');
    act(() => useRouteStore.getState().navigate({ name: 'settings' }));
    expect(shown().name).toBe('settings');
    act(() => useRouteStore.getState().goBack());
    expect(shown().name).toBe('home');
  });

  test('every route name has its own view', () => {
    render(<ViewRouter />);
    for (const name of ROUTE_NAMES) {
      expect(show({ name } as Route).name).toBe(name);
    }
  });

  test.each<[string, Route, string, Record<string, string>]>([
    ['an unknown name shows home', { name: 'nowhere' } as unknown as Route, 'home', {}],
    [
      'exploration without a tab opens the document',
      { name: 'exploration', appId: 'a', explorationId: 'e' },
      'exploration',
      { appId: 'a', explorationId: 'e', initialTab: 'doc' },
    ],
    [
      'exploration with a tab opens it',
      { name: 'exploration', appId: 'a', explorationId: 'e', tab: 'screenshots' },
      'exploration',
      { appId: 'a', explorationId: 'e', initialTab: 'screenshots' },
    ],
    [
      'demo view without a tab opens the recordings',
      { name: 'demo-view', appId: 'a', demoId: 'd' },
      'demo-view',
      { appId: 'a', demoId: 'd', initialTab: 'recordings' },
    ],
    [
      'demo view with a tab opens it',
      { name: 'demo-view', appId: 'a', demoId: 'd', tab: 'videos' },
      'demo-view',
      { appId: 'a', demoId: 'd', initialTab: 'videos' },
    ],
    [
      'the video editor gets the timestamp as its initial time',
      { name: 'video-editor', appId: 'a', explorationId: 'e', recordingId: 'r', timestamp: 1500 },
      'video-editor',
      { appId: 'a', explorationId: 'e', recordingId: 'r', initialTime: '1500' },
    ],
    [
      'the video editor without a timestamp starts at the beginning',
      { name: 'video-editor', appId: 'a', explorationId: 'e', recordingId: 'r' },
      'video-editor',
      { appId: 'a', explorationId: 'e', recordingId: 'r' },
    ],
  ])('%s', (_n, route, name, params) => {
    render(<ViewRouter />);
    expect(show(route)).toEqual({ name, params });
  });
});
