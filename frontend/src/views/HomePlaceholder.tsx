import { Settings } from 'lucide-react';
import { Button } from '@/components/ui/Button';
import { useRouteStore } from '@/stores/routeStore';
import { Placeholder } from '@/views/Placeholder';

// The home view is not built yet; its header already carries the gear that
// leads to the settings, as the finished view's header will.
export function HomePlaceholder() {
  const navigate = useRouteStore((s) => s.navigate);
  return (
    <div className="flex h-full flex-col">
      <header className="flex h-[var(--header-height)] shrink-0 items-center justify-between border-b border-[var(--border-default)] px-6">
        <span className="font-[family-name:var(--font-display)] text-[length:var(--text-heading-md)] font-semibold">Korva</span>
        <Button variant="ghost" size="icon" aria-label="Settings" title="Settings" onClick={() => navigate({ name: 'settings' })}>
          <Settings size={18} />
        </Button>
      </header>
      <div className="min-h-0 flex-1">
        <Placeholder name="home" />
      </div>
    </div>
  );
}
