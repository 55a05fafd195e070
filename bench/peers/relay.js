// The relay as a typical developer would write it with `ws`: rooms, joins, leaves and
// addressed forwarding, one JSON.parse and one JSON.stringify per message. Used only as the
// yardstick of bench/relay_load; it skips the passwords and limits of the real relay.
'use strict';
const { WebSocketServer } = require('ws');
const crypto = require('crypto');

const port = Number(process.argv[2] || 47864);
const wss = new WebSocketServer({ host: '127.0.0.1', port, maxPayload: 64 * 1024 });
const rooms = new Map(); // "project\0instance\0key" -> { host, key, metadata, members: Map }

function send(ws, message) { ws.send(JSON.stringify(message)); }

function leave(ws) {
  const room = ws.room;
  if (!room) return;
  ws.room = null;
  room.members.delete(ws.id);
  if (room.host === ws.id || room.members.size === 0) {
    rooms.delete(room.id);
    for (const m of room.members.values()) { m.room = null; send(m, { type: 'host-disconnected' }); }
  } else {
    for (const m of room.members.values()) send(m, { type: 'peer-left', peerId: ws.id });
  }
}

wss.on('connection', (ws) => {
  ws.id = crypto.randomBytes(9).toString('base64url').slice(0, 12).toLowerCase();
  ws.room = null;
  send(ws, { type: 'welcome', id: ws.id });
  ws.on('message', (data) => {
    let msg;
    try { msg = JSON.parse(data); } catch { return; }
    const p = msg.payload || {};
    switch (msg.type) {
      case 'data': {
        const target = ws.room && ws.room.members.get(msg.target);
        if (target) send(target, { type: 'data', sender: ws.id, payload: msg.payload });
        break;
      }
      case 'join-room': {
        leave(ws);
        const id = `${p.project}\0${p.instance || ''}\0${p.key}`;
        let room = rooms.get(id);
        if (!room) {
          room = { id, host: ws.id, key: p.key, metadata: p.metadata || {}, members: new Map() };
          rooms.set(id, room);
          room.members.set(ws.id, ws);
          ws.room = room;
          send(ws, { type: 'room-created', key: p.key, metadata: room.metadata });
        } else {
          room.members.set(ws.id, ws);
          ws.room = room;
          send(ws, { type: 'room-joined', hostId: room.host, key: p.key, metadata: room.metadata });
          send(room.members.get(room.host), { type: 'peer-joined', peerId: ws.id });
        }
        break;
      }
      case 'leave-room': if (ws.room && ws.room.key === p.key) leave(ws); break;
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
  });
  ws.on('close', () => leave(ws));
});
wss.on('listening', () => console.error(`Listening on ws://127.0.0.1:${port}`));
