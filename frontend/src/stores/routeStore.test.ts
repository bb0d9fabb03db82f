import { beforeEach, describe, expect, test } from 'vitest';
import { HOME_ROUTE, useRouteStore, type Route } from './routeStore';

const app: Route = { name: 'app', appId: 'a1' };
const settings: Route = { name: 'settings' };
const exploration: Route = { name: 'exploration', appId: 'a1', explorationId: 'e1', tab: 'diagrams' };

type Step = ['navigate', Route] | ['goBack'];

const run = (steps: Step[]) => {
  const s = useRouteStore.getState();
  for (const step of steps) {
    if (step[0] === 'navigate') s.navigate(step[1]);
    else s.goBack();
  }
  const after = useRouteStore.getState();
  return { route: after.route, history: after.history, canGoBack: after.canGoBack() };
};

describe('route store', () => {
  beforeEach(() => useRouteStore.setState({ route: HOME_ROUTE, history: [] }));

  test('starts at home with no history', () => {
    expect(run([])).toEqual({ route: { name: 'home' }, history: [], canGoBack: false });
  });

  test.each<[string, Step[], Route, Route[]]>([
    ['navigate pushes the route it leaves', [['navigate', app]], app, [HOME_ROUTE]],
    ['goBack on an empty history changes nothing', [['goBack'], ['goBack']], HOME_ROUTE, []],
    ['goBack returns to the previous route', [['navigate', app], ['navigate', exploration], ['goBack']], app, [HOME_ROUTE]],
    [
      'the same route twice pushes twice, and two goBacks return before the first',
      [['navigate', app], ['navigate', settings], ['navigate', settings], ['goBack'], ['goBack']],
      app,
      [HOME_ROUTE],
    ],
    ['going back past the start stops at home', [['navigate', app], ['goBack'], ['goBack']], HOME_ROUTE, []],
    [
      'history is kept oldest first',
      [['navigate', app], ['navigate', exploration], ['navigate', settings]],
      settings,
      [HOME_ROUTE, app, exploration],
    ],
  ])('%s', (_name, steps, route, history) => {
    const r = run(steps);
    expect(r.route).toEqual(route);
    expect(r.history).toEqual(history);
    expect(r.canGoBack).toBe(history.length > 0);
  });

  test('a route keeps its parameters through history', () => {
    run([['navigate', exploration], ['navigate', settings], ['goBack']]);
    expect(useRouteStore.getState().route).toEqual({ name: 'exploration', appId: 'a1', explorationId: 'e1', tab: 'diagrams' });
  });
});
