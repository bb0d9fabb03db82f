import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

// The build is embedded in the program and served under its own scheme, so
// everything, fonts included, lives in `out` with root-relative paths.
export default defineConfig({
  plugins: [react()],
  base: '/',
  build: {
    outDir: 'out',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    reportCompressedSize: false,
  },
  server: { port: 3002, strictPort: true },
});
