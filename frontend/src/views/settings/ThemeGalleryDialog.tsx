import { useEffect, useMemo, useState } from 'react';
import * as Dialog from '@radix-ui/react-dialog';
import { Search, Upload, X } from 'lucide-react';
import { Button } from '@/components/ui/Button';
import { isDarkTheme, type ThemeSummary } from '@/themes';
import { cn } from '@/lib/utils';
import { ThemeCard } from './ThemeCard';
import { ThemePreview } from './ThemePreview';

export type ThemeCategory = 'all' | 'dark' | 'light' | 'popular' | 'custom';

const CATEGORIES: [ThemeCategory, string][] = [
  ['all', 'All'],
  ['dark', 'Dark'],
  ['light', 'Light'],
  ['popular', 'Popular'],
  ['custom', 'Custom'],
];

export function filterThemes(themes: ThemeSummary[], category: ThemeCategory, search: string): ThemeSummary[] {
  const needle = search.trim().toLowerCase();
  return themes.filter((t) => {
    if (category === 'dark' && !isDarkTheme(t.colors)) return false;
    if (category === 'light' && isDarkTheme(t.colors)) return false;
    if (category === 'popular' && !t.isBuiltIn) return false;
    if (category === 'custom' && t.isBuiltIn) return false;
    if (!needle) return true;
    return t.name.toLowerCase().includes(needle) || (t.description ?? '').toLowerCase().includes(needle);
  });
}

export interface ThemeGalleryDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  themes: ThemeSummary[];
  activeThemeId: string;
  onApplyTheme: (id: string) => void;
  onInstallCustomTheme: () => void;
}

export function ThemeGalleryDialog({
  open,
  onOpenChange,
  themes,
  activeThemeId,
  onApplyTheme,
  onInstallCustomTheme,
}: ThemeGalleryDialogProps) {
  const [search, setSearch] = useState('');
  const [category, setCategory] = useState<ThemeCategory>('all');
  const [previewId, setPreviewId] = useState<string | null>(null);

  // Every opening starts afresh: no search, all themes, nothing previewed.
  useEffect(() => {
    if (open) {
      setSearch('');
      setCategory('all');
      setPreviewId(null);
    }
  }, [open]);

  const shown = useMemo(() => filterThemes(themes, category, search), [themes, category, search]);
  const previewed = previewId ? (themes.find((t) => t.id === previewId) ?? null) : null;
  const panelTheme = previewed ?? themes.find((t) => t.id === activeThemeId) ?? null;
  const selectedId = previewed?.id ?? activeThemeId;
  const canApply = previewed !== null && previewed.id !== activeThemeId;

  const close = () => {
    setPreviewId(null);
    onOpenChange(false);
  };

  return (
    <Dialog.Root open={open} onOpenChange={(o) => (o ? onOpenChange(true) : close())}>
      <Dialog.Portal>
        <Dialog.Overlay
          data-testid="theme-gallery-backdrop"
          className="fixed inset-0 z-[var(--z-modal)] bg-black/60 backdrop-blur-sm"
        />
        <Dialog.Content
          data-testid="theme-gallery"
          className={cn(
            'fixed top-1/2 left-1/2 z-[var(--z-modal)] flex max-h-[calc(100vh-4rem)] w-[calc(100%-4rem)] max-w-[64rem]',
            '-translate-x-1/2 -translate-y-1/2 flex-col border border-[var(--border-default)] bg-[var(--surface-elevated)]',
            'text-[var(--text-primary)] shadow-[var(--shadow-xl)]',
          )}
        >
          <div className="flex items-start justify-between gap-4 border-b border-[var(--border-default)] px-5 py-4">
            <div>
              <Dialog.Title className="m-0 text-[length:var(--text-heading-md)] font-semibold leading-[var(--leading-heading)]">
                Choose Theme
              </Dialog.Title>
              <Dialog.Description className="m-0 mt-0.5 text-[length:var(--text-body-sm)] text-[var(--text-secondary)]">
                Select a theme to customize the application appearance
              </Dialog.Description>
            </div>
            <Dialog.Close asChild>
              <button
                type="button"
                aria-label="Close"
                className="shrink-0 cursor-pointer p-1 text-[var(--text-tertiary)] hover:text-[var(--text-primary)]"
              >
                <X size={18} />
              </button>
            </Dialog.Close>
          </div>

          <div className="flex min-h-0 flex-1">
            <div className="flex min-w-0 flex-1 flex-col gap-3 p-5">
              <div className="relative">
                <Search
                  size={15}
                  aria-hidden="true"
                  className="pointer-events-none absolute top-1/2 left-2.5 -translate-y-1/2 text-[var(--text-tertiary)]"
                />
                <input
                  type="text"
                  value={search}
                  onChange={(e) => setSearch(e.target.value)}
                  placeholder="Search themes..."
                  aria-label="Search themes..."
                  className={cn(
                    'input-animated h-9 w-full rounded-none border border-[var(--border-default)] bg-[var(--surface-primary)]',
                    'pr-8 pl-8 text-[length:var(--text-body-sm)] text-[var(--text-primary)] placeholder:text-[var(--text-tertiary)]',
                  )}
                />
                {search && (
                  <button
                    type="button"
                    aria-label="Clear search"
                    onClick={() => setSearch('')}
                    className="absolute top-1/2 right-2 -translate-y-1/2 cursor-pointer p-0.5 text-[var(--text-tertiary)] hover:text-[var(--text-primary)]"
                  >
                    <X size={14} />
                  </button>
                )}
              </div>

              <div role="group" aria-label="Theme categories" className="flex flex-wrap gap-1.5">
                {CATEGORIES.map(([value, label]) => (
                  <button
                    key={value}
                    type="button"
                    aria-pressed={category === value}
                    onClick={() => setCategory(value)}
                    className={cn(
                      'btn-animated h-7 cursor-pointer rounded-none border px-3 text-[length:var(--text-sm)] font-medium',
                      category === value
                        ? 'border-[var(--text-primary)] bg-[var(--text-primary)] text-[var(--text-inverse)]'
                        : 'border-[var(--border-default)] bg-[var(--surface-secondary)] text-[var(--text-secondary)] hover:text-[var(--text-primary)]',
                    )}
                  >
                    {label}
                  </button>
                ))}
              </div>

              <div className="min-h-0 flex-1 overflow-y-auto pr-1">
                {shown.length === 0 ? (
                  <div className="flex flex-col items-center justify-center gap-1 py-16 text-center">
                    <p className="m-0 text-[length:var(--text-body-md)] font-medium">No themes found</p>
                    <p className="m-0 text-[length:var(--text-body-sm)] text-[var(--text-secondary)]">
                      Try adjusting your search or filters
                    </p>
                  </div>
                ) : (
                  <div data-testid="theme-grid" className="grid grid-cols-3 gap-3 p-0.5">
                    {shown.map((t) => (
                      <ThemeCard
                        key={t.id}
                        theme={t}
                        isActive={t.id === activeThemeId}
                        isPreviewed={t.id === previewed?.id}
                        isSelected={t.id === selectedId}
                        onClick={() => setPreviewId(t.id)}
                      />
                    ))}
                  </div>
                )}
              </div>
            </div>

            <aside
              aria-label="Preview"
              className="w-72 shrink-0 overflow-y-auto border-l border-[var(--border-default)] bg-[var(--surface-secondary)] p-5"
            >
              <h3 className="m-0 mb-3 text-[length:var(--text-caption)] font-semibold text-[var(--text-tertiary)]">
                Preview
              </h3>
              <ThemePreview theme={panelTheme} />
            </aside>
          </div>

          <div className="flex items-center justify-between gap-3 border-t border-[var(--border-default)] px-5 py-3">
            <Button variant="secondary" onClick={onInstallCustomTheme}>
              <Upload size={15} aria-hidden="true" />
              Install Custom Theme
            </Button>
            <div className="flex gap-2">
              <Button variant="secondary" onClick={close}>
                Cancel
              </Button>
              <Button
                disabled={!canApply}
                onClick={() => {
                  if (!previewed) return;
                  onApplyTheme(previewed.id);
                  close();
                }}
              >
                {canApply ? 'Apply Theme' : 'Done'}
              </Button>
            </div>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
