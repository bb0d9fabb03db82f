// The page's bridge to the Korva shell, injected at document start into the
// top frame of every page. The front end reaches the back end only through
// window.__KORVA__: invoke a command, listen to events, turn a file path into
// a media URL. `config` is prepended by the shell at start-up.
(function (config) {
  'use strict';
  if (window.__KORVA__) return;
  const channel = window.webkit.messageHandlers.korva;
  const handlers = new Map(); // page handler id -> function
  const handlerOfEvent = new Map(); // event id -> page handler id
  let nextHandler = 1;

  function transportFailure(e) {
    throw typeof e === 'string' ? e : String((e && e.message) || e);
  }

  // Resolves with the command's JSON result; rejects with its error text (a
  // string, as the back end sends it), never with an Error object.
  function invoke(cmd, args) {
    let message;
    try {
      const request = { cmd: String(cmd) };
      if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) request.bytes = true;
      else request.args = args === undefined ? {} : args;
      message = JSON.stringify(request);
    } catch (e) {
      return Promise.reject(String((e && e.message) || e));
    }
    return channel.postMessage(message).then((text) => {
      const reply = JSON.parse(text);
      if (reply.ok) return reply.value;
      throw reply.error;
    }, transportFailure);
  }

  function unlisten(event, eventId) {
    const id = handlerOfEvent.get(eventId);
    if (id !== undefined) handlers.delete(id);
    handlerOfEvent.delete(eventId);
    return invoke('plugin:event|unlisten', { event, eventId });
  }

  // Resolves with a function that stops listening.
  async function listen(event, handler) {
    const id = nextHandler++;
    handlers.set(id, handler);
    let eventId;
    try {
      eventId = await invoke('plugin:event|listen', { event, handler: id });
    } catch (e) {
      handlers.delete(id);
      throw e;
    }
    handlerOfEvent.set(eventId, id);
    return () => unlisten(event, eventId);
  }

  function deliver(message) {
    for (const id of message.handlers) {
      const handler = handlers.get(id);
      if (!handler) continue;
      try {
        handler({ event: message.event, payload: message.payload });
      } catch (e) {
        console.error('Event handler failed:', e);
      }
    }
  }

  function convertFileSrc(path) {
    return config.mediaBase + encodeURIComponent(path);
  }

  // Files dropped on the window: {type: "enter"|"over"|"drop"|"leave", paths, position}.
  function onDragDrop(handler) {
    return listen('korva://drag-drop', (e) => handler(e.payload));
  }

  Object.defineProperty(window, '__KORVA__', {
    value: Object.freeze({
      invoke,
      listen,
      unlisten,
      convertFileSrc,
      onDragDrop,
      mediaOrigin: config.mediaOrigin,
      _deliver: deliver,
    }),
    writable: false,
    configurable: false,
  });
})
