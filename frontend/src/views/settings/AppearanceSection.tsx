import { useRef, useState, type ChangeEvent } from 'react';
import { AlertCircle, Loader2, Palette, X } from 'lucide-react';
import { Button } from '@/components/ui/Button';
import { useThemeSettings } from '@/themes';
import { ThemeGalleryDialog } from './ThemeGalleryDialog';
import { ThemeStripes } from './ThemeStripes';
import { readThemeFile, type ImportError } from './importTheme';

// The file chooser opens a moment after the gallery has closed.
const FILE_CHOOSER_DELAY_MS = 150;

export function AppearanceSection() {
  const settings = useThemeSettings();
  const { activeThemeId, themes, customThemes, error, clearError } = settings;
  const [importError, setImportError] = useState<ImportError | null>(null);
  const [installing, setInstalling] = useState(false);
  const [galleryOpen, setGalleryOpen] = useState(false);
  const fileInput = useRef<HTMLInputElement>(null);

  const active = themes.find((t) => t.id === activeThemeId);
  const shownError: ImportError | null = importError ?? (error ? { message: error } : null);

  const onFile = async (e: ChangeEvent<HTMLInputElement>) => {
    const input = e.currentTarget;
    const file = input.files?.[0];
    if (!file) return;
    setImportError(null);
    clearError();
    setInstalling(true);
    try {
      const outcome = await readThemeFile(file, settings.validateThemeImport, new Set(customThemes.map((t) => t.id)));
      if (outcome.ok) await settings.onInstallTheme(outcome.theme);
      else setImportError(outcome.error);
    } catch (err) {
      setImportError({ message: err instanceof Error && err.message ? err.message : 'Failed to install theme' });
    } finally {
      setInstalling(false);
      // The same file can then be chosen again.
      input.value = '';
    }
  };

  return (
    <section aria-labelledby="settings-appearance" className="flex flex-col gap-4">
      <div>
        <h2 id="settings-appearance" className="m-0 text-[length:var(--text-heading-md)] font-semibold leading-[var(--leading-heading)]">
          Appearance
        </h2>
        <p className="m-0 mt-1 text-[length:var(--text-body-sm)] text-[var(--text-secondary)]">
          Choose a theme for the application. You can also install custom themes from JSON files.
        </p>
      </div>

      {shownError && (
        <div
          role="alert"
          className="flex items-start gap-3 border border-[var(--accent-error)] bg-[var(--status-error-bg)] p-3 text-[length:var(--text-body-sm)]"
        >
          <AlertCircle size={16} aria-hidden="true" className="mt-0.5 shrink-0 text-[var(--accent-error)]" />
          <div className="min-w-0 flex-1">
            <p className="m-0 text-[var(--text-primary)]">{shownError.message}</p>
            {shownError.field && (
              <p className="m-0 mt-0.5 text-[length:var(--text-caption)] text-[var(--text-secondary)]">
                Field: <span className="font-[family-name:var(--font-mono)]">{shownError.field}</span>
              </p>
            )}
          </div>
          <button
            type="button"
            aria-label="Dismiss error"
            onClick={() => {
              setImportError(null);
              clearError();
            }}
            className="shrink-0 cursor-pointer p-0.5 text-[var(--text-tertiary)] hover:text-[var(--text-primary)]"
          >
            <X size={14} />
          </button>
        </div>
      )}

      <div className="flex items-center gap-4 border border-[var(--border-default)] bg-[var(--surface-secondary)] p-4">
        {active ? (
          <ThemeStripes colors={active.colors} className="h-12 w-20 shrink-0" />
        ) : (
          <span className="flex h-12 w-20 shrink-0 items-center justify-center border border-[var(--border-default)]">
            <Palette size={18} aria-hidden="true" className="text-[var(--text-tertiary)]" />
          </span>
        )}
        <div className="min-w-0 flex-1">
          <p data-testid="active-theme-name" className="m-0 font-medium text-[var(--text-primary)]">
            {active?.name ?? 'No theme selected'}
          </p>
          {active?.description && (
            <p className="m-0 text-[length:var(--text-body-sm)] text-[var(--text-secondary)]">{active.description}</p>
          )}
        </div>
        <Button variant="secondary" onClick={() => setGalleryOpen(true)}>
          <Palette size={15} aria-hidden="true" />
          Change Theme
        </Button>
      </div>

      <input
        ref={fileInput}
        type="file"
        accept=".json"
        aria-label="Select theme file"
        className="hidden"
        onChange={onFile}
      />
      {installing && (
        <p className="m-0 flex items-center gap-2 text-[length:var(--text-body-sm)] text-[var(--text-secondary)]">
          <Loader2 size={14} aria-hidden="true" className="animate-spin" />
          Installing theme...
        </p>
      )}

      <ThemeGalleryDialog
        open={galleryOpen}
        onOpenChange={setGalleryOpen}
        themes={themes}
        activeThemeId={activeThemeId}
        onApplyTheme={(id) => void settings.onSelectTheme(id)}
        onInstallCustomTheme={() => {
          setGalleryOpen(false);
          setTimeout(() => fileInput.current?.click(), FILE_CHOOSER_DELAY_MS);
        }}
      />
    </section>
  );
}
