// Stands in for a view that is not built yet: it names its route and shows
// the parameters the view would receive.
export interface PlaceholderProps {
  name: string;
  params?: Record<string, string | number | undefined>;
}

export function Placeholder({ name, params = {} }: PlaceholderProps) {
  const entries = Object.entries(params).filter(([, v]) => v !== undefined);
  return (
    <main data-testid="placeholder" data-route={name} className="flex h-full flex-col items-center justify-center gap-3 p-8">
      <h1 className="m-0 font-[family-name:var(--font-display)] text-[length:var(--text-heading-lg)] font-semibold">{name}</h1>
      <p className="m-0 text-[length:var(--text-body-sm)] text-[var(--text-secondary)]">This view is not built yet.</p>
      {entries.length > 0 && (
        <dl className="m-0 grid grid-cols-[auto_1fr] gap-x-3 gap-y-1 font-[family-name:var(--font-mono)] text-[length:var(--text-mono)]">
          {entries.map(([k, v]) => (
            <div key={k} className="contents">
              <dt className="text-[var(--text-tertiary)]">{k}</dt>
              <dd className="m-0" data-param={k}>
                {String(v)}
              </dd>
            </div>
          ))}
        </dl>
      )}
    </main>
  );
}
