// The same yardstick relay as relay.js on uWebSockets (the npm package "uwebsockets", a
// prebuilt uWebSockets.js): what a Node developer picks for speed. One JSON.parse and one
// JSON.stringify per message; no passwords or limits. Used only by bench/relay_load.
'use strict';
const uWS = require('uwebsockets');
const crypto = require('crypto');

const port = Number(process.argv[2] || 47865);
const rooms = new Map(); // "project\0instance\0key" -> { id, host, key, metadata, members: Map }

function send(ws, message) {
  if (!ws.getUserData().closed) ws.send(JSON.stringify(message), false);
}

function leave(ws) {
  const me = ws.getUserData();
  const room = me.room;
  if (!room) return;
  me.room = null;
  room.members.delete(me.id);
  if (room.host === me.id || room.members.size === 0) {
    rooms.delete(room.id);
    for (const m of room.members.values()) {
      m.getUserData().room = null;
      send(m, { type: 'host-disconnected' });
    }
  } else {
    for (const m of room.members.values()) send(m, { type: 'peer-left', peerId: me.id });
  }
}

function onMessage(ws, data) {
  const me = ws.getUserData();
  let msg;
  try { msg = JSON.parse(Buffer.from(data).toString()); } catch { return; }
  const p = msg.payload || {};
  switch (msg.type) {
    case 'data': {
      const target = me.room && me.room.members.get(msg.target);
      if (target) send(target, { type: 'data', sender: me.id, payload: msg.payload });
      break;
    }
    case 'join-room': {
      leave(ws);
      const id = `${p.project}\0${p.instance || ''}\0${p.key}`;
      let room = rooms.get(id);
      if (!room) {
        room = { id, host: me.id, key: p.key, metadata: p.metadata || {}, members: new Map() };
        rooms.set(id, room);
        room.members.set(me.id, ws);
        me.room = room;
        send(ws, { type: 'room-created', key: p.key, metadata: room.metadata });
      } else {
        room.members.set(me.id, ws);
        me.room = room;
        send(ws, { type: 'room-joined', hostId: room.host, key: p.key, metadata: room.metadata });
        send(room.members.get(room.host), { type: 'peer-joined', peerId: me.id });
      }
      break;
    }
    case 'leave-room': if (me.room && me.room.key === p.key) leave(ws); break;
    case 'list-rooms': {
      const list = [];
      for (const r of rooms.values())
        if (r.id.startsWith(`${p.project}\0${p.instance || ''}\0`))
          list.push({ key: r.key, peerCount: r.members.size, metadata: r.metadata });
      send(ws, { type: 'rooms-list', rooms: list });
      break;
    }
    case 'ping': send(ws, { type: 'pong' }); break;
  }
}

uWS.App()
  .ws('/*', {
    maxPayloadLength: 64 * 1024,
    maxBackpressure: 4 * 1024 * 1024,
    idleTimeout: 0,
    open: (ws) => {
      const me = ws.getUserData();
      me.id = crypto.randomBytes(9).toString('base64url').slice(0, 12).toLowerCase();
      me.room = null;
      me.closed = false;
      send(ws, { type: 'welcome', id: me.id });
    },
    message: (ws, data, isBinary) => { if (!isBinary) onMessage(ws, data); },
    close: (ws) => { ws.getUserData().closed = true; leave(ws); },
  })
  .listen('127.0.0.1', port, (token) => {
    if (!token) { console.error(`Cannot listen on 127.0.0.1:${port}`); process.exit(1); }
    console.error(`Listening on ws://127.0.0.1:${port}`);
  });
