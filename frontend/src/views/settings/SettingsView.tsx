import { useEffect, useState, type ReactNode } from 'react';
import { ArrowLeft, ChevronDown, Mic, Monitor, Settings as SettingsIcon } from 'lucide-react';
import { commandClient } from '@/api/commandClient';
import { Button } from '@/components/ui/Button';
import { Logo } from '@/components/mascot';
import { useToast } from '@/components/ui/Toast';
import { useRouteStore } from '@/stores/routeStore';
import { useSettingsStore } from '@/stores/settingsStore';
import { cn, errorText } from '@/lib/utils';
import { AppearanceSection } from './AppearanceSection';
import { ToggleSwitch } from './ToggleSwitch';

// The back end rolls a refused write back in the store; the choice simply
// springs back, so nothing more is reported here.
const ignore = () => {};

export function SettingsView() {
  const items = useSettingsStore((s) => s.items);
  const loading = useSettingsStore((s) => s.loading);
  const goBack = useRouteStore((s) => s.goBack);
  const canGoBack = useRouteStore((s) => s.canGoBack);
  const navigate = useRouteStore((s) => s.navigate);

  useEffect(() => {
    void useSettingsStore.getState().load();
  }, []);

  const set = (key: string, value: string) => {
    useSettingsStore.getState().set(key, value).catch(ignore);
  };

  const screenshotFormat = items['screenshot_format'] ?? 'png';
  const videoFormat = items['video_format'] ?? 'mov';
  const recordAudio = items['record_audio'] === 'true';
  const showCursor = items['show_cursor'] !== 'false';

  return (
    <div data-testid="settings-view" className="h-full overflow-y-auto bg-[var(--surface-primary)] text-[var(--text-primary)]">
      <header className="sticky top-0 z-[var(--z-sticky)] border-b border-[var(--border-default)] bg-[var(--surface-primary)]">
        <div className="mx-auto flex h-[var(--header-height)] max-w-[56rem] items-center gap-3 px-6">
          <Button
            variant="ghost"
            size="icon"
            aria-label="Back"
            onClick={() => (canGoBack() ? goBack() : navigate({ name: 'home' }))}
          >
            <ArrowLeft size={18} />
          </Button>
          <span className="flex h-8 w-8 items-center justify-center bg-[var(--text-primary)] text-[var(--text-inverse)]">
            <SettingsIcon size={16} aria-hidden="true" />
          </span>
          <h1 className="m-0 text-[length:var(--text-heading-md)] font-semibold leading-[var(--leading-heading)]">Settings</h1>
        </div>
      </header>

      <main className="mx-auto flex max-w-[56rem] flex-col gap-10 px-6 py-8">
        <Section id="settings-general" title="General">
          <div className="flex flex-col gap-3">
            <SettingCard id="screenshot-format" title="Screenshot format" description="Image format for captured screenshots">
              <Choice
                labelledBy="screenshot-format-title"
                options={['png', 'jpg']}
                value={screenshotFormat}
                onChange={(v) => set('screenshot_format', v)}
              />
            </SettingCard>
            <SettingCard id="video-format" title="Video format" description="Format for screen recordings">
              <Choice
                labelledBy="video-format-title"
                options={['mov', 'mp4']}
                value={videoFormat}
                onChange={(v) => set('video_format', v)}
              />
            </SettingCard>
            <SettingCard id="record-audio" title="Record audio" description="Include system audio in screen recordings">
              <ToggleSwitch
                aria-labelledby="record-audio-title"
                aria-describedby="record-audio-description"
                checked={recordAudio}
                disabled={loading}
                onChange={(on) => set('record_audio', on ? 'true' : 'false')}
              />
            </SettingCard>
            <SettingCard
              id="show-cursor"
              title="Show cursor in recordings"
              description="Include mouse cursor in screen recordings"
            >
              <ToggleSwitch
                aria-labelledby="show-cursor-title"
                aria-describedby="show-cursor-description"
                checked={showCursor}
                disabled={loading}
                onChange={(on) => set('show_cursor', on ? 'true' : 'false')}
              />
            </SettingCard>
          </div>
        </Section>

        <AppearanceSection />

        <PermissionsSection />

        <AIProvidersSection />

        <Section id="settings-about" title="About">
          <div className="flex items-start gap-4 border border-[var(--border-default)] bg-[var(--surface-secondary)] p-5">
            <Logo size={48} />
            <div className="min-w-0">
              <p className="m-0 font-semibold">Orvent</p>
              <p className="m-0 text-[length:var(--text-body-sm)] text-[var(--text-secondary)]">Version 0.1.0</p>
              <p className="m-0 mt-2 text-[length:var(--text-body-sm)] leading-[var(--leading-snug)] text-[var(--text-secondary)]">
                Korva gives you focused tools for testing and analysing an app you did not write: explore it, note what
                you find, and show how it works.
              </p>
            </div>
          </div>
        </Section>
      </main>
    </div>
  );
}

function Section({ id, title, line, children }: { id: string; title: string; line?: string; children: ReactNode }) {
  return (
    <section aria-labelledby={id} className="flex flex-col gap-4">
      <div>
        <h2 id={id} className="m-0 text-[length:var(--text-heading-md)] font-semibold leading-[var(--leading-heading)]">
          {title}
        </h2>
        {line && <p className="m-0 mt-1 text-[length:var(--text-body-sm)] text-[var(--text-secondary)]">{line}</p>}
      </div>
      {children}
    </section>
  );
}

function SettingCard({ id, title, description, children }: { id: string; title: string; description: string; children: ReactNode }) {
  return (
    <div className="flex items-center justify-between gap-6 border border-[var(--border-default)] bg-[var(--surface-secondary)] p-4">
      <div className="min-w-0">
        <p id={`${id}-title`} className="m-0 font-medium">
          {title}
        </p>
        <p id={`${id}-description`} className="m-0 text-[length:var(--text-body-sm)] text-[var(--text-secondary)]">
          {description}
        </p>
      </div>
      {children}
    </div>
  );
}

function Choice({
  options,
  value,
  onChange,
  labelledBy,
}: {
  options: string[];
  value: string;
  onChange: (value: string) => void;
  labelledBy: string;
}) {
  return (
    <div role="group" aria-labelledby={labelledBy} className="flex shrink-0">
      {options.map((option) => (
        <button
          key={option}
          type="button"
          aria-pressed={value === option}
          onClick={() => onChange(option)}
          className={cn(
            'btn-animated h-8 min-w-14 cursor-pointer rounded-none border px-3 text-[length:var(--text-sm)] font-medium -ml-px first:ml-0',
            value === option
              ? 'relative border-[var(--text-primary)] bg-[var(--text-primary)] text-[var(--text-inverse)]'
              : 'border-[var(--border-default)] bg-[var(--surface-primary)] text-[var(--text-secondary)] hover:text-[var(--text-primary)]',
          )}
        >
          {option.toUpperCase()}
        </button>
      ))}
    </div>
  );
}

function PermissionsSection() {
  const { addToast } = useToast();
  const open = (setting: 'screen_recording' | 'microphone') => {
    commandClient.capture.openPrivacySettings(setting).catch((e: unknown) =>
      addToast({ type: 'error', title: 'Could not open privacy settings', description: errorText(e) }),
    );
  };
  return (
    <Section
      id="settings-permissions"
      title="Permissions"
      line="Grant access to screen recording and microphone for capture features."
    >
      <div className="flex flex-col gap-3">
        <PermissionButton
          icon={<Monitor size={18} aria-hidden="true" />}
          title="Screen Recording"
          description="Required for video recording"
          onClick={() => open('screen_recording')}
        />
        <PermissionButton
          icon={<Mic size={18} aria-hidden="true" />}
          title="Microphone"
          description="Required for audio recording"
          onClick={() => open('microphone')}
        />
      </div>
    </Section>
  );
}

function PermissionButton({
  icon,
  title,
  description,
  onClick,
}: {
  icon: ReactNode;
  title: string;
  description: string;
  onClick: () => void;
}) {
  return (
    <button
      type="button"
      onClick={onClick}
      className={cn(
        'card-animated flex w-full cursor-pointer items-center gap-4 rounded-none border border-[var(--border-default)]',
        'bg-[var(--surface-secondary)] p-4 text-left text-[var(--text-primary)] hover:border-[var(--border-focus)]',
      )}
    >
      <span className="flex h-9 w-9 shrink-0 items-center justify-center border border-[var(--border-default)] bg-[var(--surface-primary)]">
        {icon}
      </span>
      <span className="min-w-0 flex-1">
        <span className="block font-medium">{title}</span>
        <span className="block text-[length:var(--text-body-sm)] text-[var(--text-secondary)]">{description}</span>
      </span>
      <span className="shrink-0 text-[length:var(--text-sm)] font-medium text-[var(--text-secondary)]">Open Settings →</span>
    </button>
  );
}

function AIProvidersSection() {
  const [open, setOpen] = useState(true);
  return (
    <section aria-labelledby="settings-ai" className="flex flex-col gap-4">
      <button
        type="button"
        aria-expanded={open}
        aria-controls="settings-ai-panel"
        onClick={() => setOpen((o) => !o)}
        className="flex cursor-pointer items-center justify-between gap-3 border-0 bg-transparent p-0 text-left text-[var(--text-primary)]"
      >
        <h2 id="settings-ai" className="m-0 text-[length:var(--text-heading-md)] font-semibold leading-[var(--leading-heading)]">
          AI Providers
        </h2>
        <ChevronDown
          size={18}
          aria-hidden="true"
          className={cn('text-[var(--text-secondary)] transition-transform duration-[var(--duration-normal)]', open ? 'rotate-180' : '')}
        />
      </button>
      {open && (
        <div id="settings-ai-panel" className="border border-[var(--border-default)] bg-[var(--surface-secondary)] p-4">
          <p className="m-0 text-[length:var(--text-body-sm)] text-[var(--text-secondary)]">
            AI provider settings are not available in this build yet.
          </p>
        </div>
      )}
    </section>
  );
}
