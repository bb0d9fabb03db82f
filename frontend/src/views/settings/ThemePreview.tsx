import { isDarkTheme, type ThemeSummary } from '@/themes';

// A theme drawn in its own colours, without applying it to the interface.
export function ThemePreview({ theme }: { theme: ThemeSummary | null }) {
  if (!theme) {
    return (
      <div className="flex h-full items-center justify-center p-6 text-center text-[length:var(--text-body-sm)] text-[var(--text-tertiary)]">
        Click a theme to preview
      </div>
    );
  }
  const c = theme.colors;
  const dark = isDarkTheme(c);
  // The mock button reads white on a dark accent and black on a light one.
  const buttonText = isDarkTheme({ surfacePrimary: c.accent }) ? '#FFFFFF' : '#000000';
  const swatches: [string, string][] = [
    ['Background', c.surfacePrimary],
    ['Surface', c.surfaceSecondary],
    ['Text', c.textPrimary],
    ['Secondary', c.textSecondary],
    ['Border', c.borderDefault],
    ['Accent', c.accent],
  ];

  return (
    <div data-testid="theme-preview" className="flex flex-col gap-4">
      <div>
        <h3 className="m-0 text-[length:var(--text-heading-sm)] font-semibold leading-[var(--leading-heading)]">{theme.name}</h3>
        {theme.description && (
          <p className="m-0 mt-1 text-[length:var(--text-body-sm)] leading-[var(--leading-snug)] text-[var(--text-secondary)]">
            {theme.description}
          </p>
        )}
        <div className="mt-2 flex gap-1.5">
          {theme.isBuiltIn && <Badge>Built-in</Badge>}
          <Badge>{dark ? 'Dark' : 'Light'}</Badge>
        </div>
      </div>

      <div
        aria-hidden="true"
        className="flex h-36 overflow-hidden border"
        style={{ backgroundColor: c.surfacePrimary, borderColor: c.borderDefault }}
      >
        <div className="flex w-1/3 flex-col gap-1.5 border-r p-2" style={{ backgroundColor: c.surfaceSecondary, borderColor: c.borderDefault }}>
          <span className="h-1.5 w-3/4" style={{ backgroundColor: c.textPrimary }} />
          <span className="h-1.5 w-1/2" style={{ backgroundColor: c.textSecondary }} />
          <span className="h-1.5 w-2/3" style={{ backgroundColor: c.textSecondary }} />
        </div>
        <div className="flex flex-1 flex-col gap-2 p-3">
          <span className="text-[12px] font-semibold leading-none" style={{ color: c.textPrimary }}>
            Heading
          </span>
          <span className="text-[10px] leading-snug" style={{ color: c.textSecondary }}>
            Secondary text in this theme.
          </span>
          <div className="border p-1.5" style={{ backgroundColor: c.surfaceSecondary, borderColor: c.borderDefault }}>
            <span className="block h-1.5 w-2/3" style={{ backgroundColor: c.textSecondary }} />
          </div>
          <span
            data-testid="mock-button"
            className="mt-auto self-start px-2 py-0.5 text-[11px] font-medium"
            style={{ backgroundColor: c.accent, color: buttonText }}
          >
            Button
          </span>
        </div>
      </div>

      <div className="grid grid-cols-2 gap-2">
        {swatches.map(([label, color]) => (
          <div key={label} className="flex items-center gap-2">
            <span className="h-5 w-5 shrink-0 border border-[var(--border-default)]" style={{ backgroundColor: color }} />
            <span className="min-w-0">
              <span className="block text-[length:var(--text-caption)] leading-tight text-[var(--text-primary)]">{label}</span>
              <span className="block font-[family-name:var(--font-mono)] text-[10px] leading-tight text-[var(--text-tertiary)]">
                {color}
              </span>
            </span>
          </div>
        ))}
      </div>
    </div>
  );
}

function Badge({ children }: { children: string }) {
  return (
    <span className="border border-[var(--border-default)] bg-[var(--surface-secondary)] px-1.5 text-[length:var(--text-caption)] leading-[18px] text-[var(--text-secondary)]">
      {children}
    </span>
  );
}
