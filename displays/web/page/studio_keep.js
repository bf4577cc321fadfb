// The archive the user made in the page (by pack or a hot-spot change) and has not downloaded
// yet, kept in the browser's own storage (IndexedDB, on this computer only) so that a reload
// does not lose it. One archive is kept: the last one made. Storage that is not there or
// refuses (a private window, full) keeps nothing, and says so to the caller.
'use strict';

const morvelKeep = (() => {
  const DB = 'morvel-studio';
  const STORE = 'unsaved';
  const KEY = 'archive';

  function open() {
    return new Promise((resolve, reject) => {
      const request = indexedDB.open(DB, 1);
      request.onupgradeneeded = () => request.result.createObjectStore(STORE);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }

  // Runs body on the store in a transaction of mode; resolves to the request's result.
  async function withStore(mode, body) {
    const db = await open();
    try {
      return await new Promise((resolve, reject) => {
        const request = body(db.transaction(STORE, mode).objectStore(STORE));
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
    } finally {
      db.close();
    }
  }

  // Keeps { name, bytes }; false when the browser's storage refused it.
  const save = (name, bytes) => withStore('readwrite', (s) => s.put({ name, bytes }, KEY)).then(() => true, () => false);
  // The archive kept, or null.
  const load = () => withStore('readonly', (s) => s.get(KEY)).then((v) => (v && typeof v.name === 'string' && v.bytes instanceof Uint8Array ? v : null), () => null);
  const clear = () => withStore('readwrite', (s) => s.delete(KEY)).then(() => true, () => false);

  return { save, load, clear };
})();
