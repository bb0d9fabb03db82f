export { ExportIndicator } from './ExportIndicator';
export { UpdateBanner } from './UpdateBanner';
export { fileName, formatBytes, formatDuration } from './format';
