import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './styles/index.css';
import { AppShell } from '@/app/AppShell';
import { ViewRouter } from '@/app/ViewRouter';

// Replaces the pre-rendered home markup of index.html.
createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <AppShell>
      <ViewRouter />
    </AppShell>
  </StrictMode>,
);
