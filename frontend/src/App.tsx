import { useEffect, useState } from 'react';
import { errorText, invoke, listen, onDragDrop, type Unlisten } from './bridge';

interface AppInfo {
  name: string;
  version: string;
  data_dir: string;
}

// The events the back end sends to the page.
const EVENTS = ['export-started', 'export-progress', 'export-complete'];

// A placeholder until the real front end arrives: it proves the road from the
// page to the back end and back (a command, a plug-in call and events).
export function App() {
  const [info, setInfo] = useState<AppInfo | null>(null);
  const [shellVersion, setShellVersion] = useState<string>('');
  const [error, setError] = useState<string>('');
  const [events, setEvents] = useState<string[]>([]);
  const [listening, setListening] = useState(false);

  useEffect(() => {
    invoke<AppInfo>('get_app_info').then(setInfo, (e) => setError(errorText(e)));
    invoke<string>('plugin:app|version').then(setShellVersion, (e) => setError(errorText(e)));
  }, []);

  useEffect(() => {
    let stopped = false;
    const stops: Unlisten[] = [];
    const note = (line: string) => setEvents((prev) => [line, ...prev].slice(0, 8));
    const pending = [
      ...EVENTS.map((name) => listen<unknown>(name, (e) => note(`${e.event} ${JSON.stringify(e.payload)}`))),
      onDragDrop((e) => {
        if (e.type === 'drop') note(`drop ${e.paths.join(', ')}`);
      }),
    ];
    Promise.all(pending).then(
      (fns) => {
        if (stopped) fns.forEach((f) => f());
        else {
          stops.push(...fns);
          setListening(true);
        }
      },
      (e) => setError(errorText(e)),
    );
    return () => {
      stopped = true;
      stops.forEach((f) => f());
      setListening(false);
    };
  }, []);

  return (
    <main className="shell">
      <section className="card">
        <header>
          <span className="logo" aria-hidden="true">K</span>
          <div>
            <h1>Korva</h1>
            <p className="tagline">The desktop shell is running.</p>
          </div>
        </header>
        <dl>
          <dt>Back end</dt>
          <dd data-testid="app-info">{info ? `${info.name} ${info.version}` : 'asking…'}</dd>
          <dt>Shell</dt>
          <dd data-testid="shell-version">{shellVersion || 'asking…'}</dd>
          <dt>Data folder</dt>
          <dd className="mono" data-testid="data-dir">{info?.data_dir ?? ''}</dd>
        </dl>
        {error && <p className="error" data-testid="error">{error}</p>}
        <h2>Events</h2>
        <ul className="events mono" data-testid="events" data-listening={listening ? 'yes' : 'no'}>
          {events.length === 0 ? <li className="quiet">none yet</li> : events.map((e, i) => <li key={i}>{e}</li>)}
        </ul>
      </section>
    </main>
  );
}
