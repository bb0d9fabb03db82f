import { useEffect } from 'react';
import { useThemeStore } from './themeStore';

// Called once by the root layout: reads the stored theme and applies it.
export function useThemeInit(): void {
  useEffect(() => {
    const { initialized, initialize } = useThemeStore.getState();
    if (initialized) return;
    initialize().catch((e) => console.warn('Failed to initialize themes:', e));
  }, []);
}
