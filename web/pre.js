// Runs before the game starts, in the page and in node.
//  - the page: the data folder lives in IndexedDB (loaded before main, written back after each
//    save and when the page is hidden); sound resumes on the first tap or key.
//  - node: the host's file system is at /host (/host/tmp/r.json is /tmp/r.json), so a run can
//    write its report and data folder there.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  var home = '/home/web_user/.local/share';
  if (typeof ENVIRONMENT_IS_NODE !== 'undefined' && ENVIRONMENT_IS_NODE) {
    FS.mkdir('/host');
    FS.mount(NODEFS, { root: '/' }, '/host');
    return;
  }
  FS.mkdirTree(home);
  FS.mount(IDBFS, {}, home);
  addRunDependency('petshop-saves');
  FS.syncfs(true, function (err) {
    if (err) console.warn('petshop: saved data could not be loaded: ' + err);
    removeRunDependency('petshop-saves');
  });
  var busy = false, again = false;
  Module['petshopPersist'] = function () {
    if (busy) { again = true; return; }
    busy = true;
    FS.syncfs(false, function (err) {
      busy = false;
      if (err) console.warn('petshop: saving to the browser failed: ' + err);
      else if (Module['onPersisted']) Module['onPersisted']();
      if (again) { again = false; Module['petshopPersist'](); }
    });
  };
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') Module['petshopPersist']();
  });
});

if (typeof window !== 'undefined' && window.AudioContext) {
  // Browsers start sound suspended until the player touches the page.
  var petshopAudio = [];
  var PageAudioContext = window.AudioContext;
  window.AudioContext = function (options) {
    var ctx = new PageAudioContext(options);
    petshopAudio.push(ctx);
    return ctx;
  };
  window.AudioContext.prototype = PageAudioContext.prototype;
  var resume = function () {
    petshopAudio.forEach(function (ctx) { if (ctx.state === 'suspended') ctx.resume(); });
  };
  ['pointerdown', 'touchstart', 'keydown'].forEach(function (type) {
    window.addEventListener(type, resume, { capture: true });
  });
}
