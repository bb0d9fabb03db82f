import { afterEach, describe, expect, test, vi } from 'vitest';
import { act, cleanup, fireEvent, render, renderHook, screen, waitFor } from '@testing-library/react';
import { ConfirmDialogProvider, useConfirm, type ConfirmContextValue, type ConfirmRequest } from './ConfirmDialog';

let api: ConfirmContextValue;
function Grab() {
  api = useConfirm();
  return null;
}

const mount = () =>
  render(
    <ConfirmDialogProvider>
      <Grab />
    </ConfirmDialogProvider>,
  );

const ask = async (request: ConfirmRequest) => {
  let answer!: Promise<boolean>;
  await act(async () => {
    answer = api.confirm(request);
  });
  await screen.findByRole('dialog');
  // Wrapped: an async function returning the promise itself would wait for the answer.
  return { answer };
};

// Settled or still pending, looked at without waiting for ever.
const state = (p: Promise<boolean>) =>
  Promise.race([p.then((v) => `resolved ${v}`), new Promise<string>((ok) => setTimeout(() => ok('pending'), 20))]);

// The whole sequence a pointer click sends: the dialog decides on the click
// that follows the press.
const clickLikeAUser = (el: Element) => {
  fireEvent.pointerDown(el, { button: 0 });
  fireEvent.mouseDown(el, { button: 0 });
  fireEvent.pointerUp(el, { button: 0 });
  fireEvent.mouseUp(el, { button: 0 });
  fireEvent.click(el, { button: 0 });
};

const deleteDemo: ConfirmRequest = {
  title: 'Delete Demo',
  description: 'Are you sure you want to delete this demo? This action cannot be undone.',
  confirmLabel: 'Delete',
  cancelLabel: 'Cancel',
  variant: 'destructive',
};

describe('confirm dialog', () => {
  afterEach(cleanup);

  test.each<[string, () => void, boolean]>([
    ['the confirm button', () => fireEvent.click(screen.getByRole('button', { name: 'Delete' })), true],
    ['the cancel button', () => fireEvent.click(screen.getByRole('button', { name: 'Cancel' })), false],
    ['the close button', () => fireEvent.click(screen.getByRole('button', { name: 'Close' })), false],
    ['Escape', () => fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Escape' }), false],
    ['a click on the backdrop', () => clickLikeAUser(screen.getByTestId('confirm-backdrop')), false],
  ])('%s answers as expected and closes the dialog', async (_name, act_, expected) => {
    mount();
    const { answer } = await ask(deleteDemo);
    await new Promise((ok) => setTimeout(ok, 0)); // outside-click watching starts a tick after opening
    act_();
    await expect(answer).resolves.toBe(expected);
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
  });

  test('a click inside the card does not close it', async () => {
    mount();
    const { answer } = await ask(deleteDemo);
    await new Promise((ok) => setTimeout(ok, 0));
    clickLikeAUser(screen.getByText('Delete Demo'));
    clickLikeAUser(screen.getByRole('dialog'));
    expect(await state(answer)).toBe('pending');
    expect(screen.getByRole('dialog')).toBeTruthy();
  });

  test('texts, labels and the destructive look', async () => {
    mount();
    await ask(deleteDemo);
    const dialog = screen.getByRole('dialog');
    expect(screen.getByText('Delete Demo')).toBeTruthy();
    expect(screen.getByText(deleteDemo.description!)).toBeTruthy();
    expect(dialog.getAttribute('aria-describedby')).toBeTruthy();
    const confirmButton = screen.getByRole('button', { name: 'Delete' });
    expect(confirmButton.getAttribute('data-variant')).toBe('destructive');
    expect(confirmButton.className).toContain('bg-[var(--accent-error)]');
    expect(dialog.querySelector('.lucide-trash2, .lucide-trash-2')).not.toBeNull();
  });

  test('defaults: "Confirm" and "Cancel", a neutral look with the warning icon', async () => {
    mount();
    await ask({ title: 'Leave?' });
    const confirmButton = screen.getByRole('button', { name: 'Confirm' });
    expect(screen.getByRole('button', { name: 'Cancel' })).toBeTruthy();
    expect(confirmButton.getAttribute('data-variant')).toBe('neutral');
    expect(confirmButton.className).toContain('bg-[var(--text-primary)]');
    const dialog = screen.getByRole('dialog');
    expect(dialog.querySelector('.lucide-triangle-alert, .lucide-alert-triangle')).not.toBeNull();
  });

  test('an own icon replaces the default one', async () => {
    mount();
    await ask({ title: 'Archive', icon: <span data-testid="own-icon" /> });
    expect(screen.getByTestId('own-icon')).toBeTruthy();
    expect(screen.getByRole('dialog').querySelector('.lucide-triangle-alert, .lucide-alert-triangle')).toBeNull();
  });

  test('a second question answers the first with false', async () => {
    mount();
    const { answer: first } = await ask({ title: 'First' });
    const { answer: second } = await ask({ title: 'Second' });
    await expect(first).resolves.toBe(false);
    expect(screen.getByText('Second')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Confirm' }));
    await expect(second).resolves.toBe(true);
  });
});

describe('useConfirm outside its provider', () => {
  test('throws', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => renderHook(() => useConfirm())).toThrow('useConfirm must be used within a ConfirmDialogProvider');
  });
});
