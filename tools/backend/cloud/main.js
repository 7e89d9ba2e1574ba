// Server rules of the test backend: passwords live only as salted scrypt hashes in a class the master key
// alone reaches, an account is found only by its id or by login and password, and an update may change the
// cloud copy and nothing else.
'use strict';

const crypto = require('crypto');

const USERS = 'Vorlune2Users';
const HASHES = 'Vorlune2UserHashes';
const CODES = 'Vorlune2Promocodes';
const master = { useMasterKey: true };

// About 50 ms a hash on a desktop machine.
const SCRYPT = { N: 16384, r: 8, p: 1, keylen: 32 };

function scrypt(password, salt, params) {
  return new Promise((resolve, reject) => {
    crypto.scrypt(password, salt, params.keylen, { N: params.N, r: params.r, p: params.p }, (error, key) =>
      error ? reject(error) : resolve(key)
    );
  });
}

async function hashPassword(password) {
  const salt = crypto.randomBytes(16);
  const key = await scrypt(password, salt, SCRYPT);
  return ['scrypt', SCRYPT.N, SCRYPT.r, SCRYPT.p, salt.toString('base64'), key.toString('base64')].join('$');
}

async function passwordMatches(password, stored) {
  const parts = typeof stored === 'string' ? stored.split('$') : [];
  if (parts.length !== 6 || parts[0] !== 'scrypt') {
    return false;
  }
  const expected = Buffer.from(parts[5], 'base64');
  const params = { N: Number(parts[1]), r: Number(parts[2]), p: Number(parts[3]), keylen: expected.length };
  const key = await scrypt(password, Buffer.from(parts[4], 'base64'), params);
  return crypto.timingSafeEqual(key, expected);
}

// Compares two texts in a time that does not depend on where they differ.
function sameText(a, b) {
  const left = crypto.createHash('sha256').update(String(a)).digest();
  const right = crypto.createHash('sha256').update(String(b)).digest();
  return crypto.timingSafeEqual(left, right);
}

function newObjectId() {
  const letters = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789';
  const bytes = crypto.randomBytes(10);
  let id = '';
  for (const byte of bytes) {
    id += letters[byte % letters.length];
  }
  return id;
}

function refuse(text) {
  return new Parse.Error(Parse.Error.OPERATION_FORBIDDEN, text);
}

async function storeHash(accountId, password) {
  const record = new Parse.Object(HASHES);
  record.set('account', accountId);
  record.set('hash', await hashPassword(password));
  await record.save(null, master);
}

Parse.Cloud.beforeSave(USERS, async (request) => {
  if (request.master) {
    return;
  }
  const account = request.object;
  if (request.original) {
    const changed = account.dirtyKeys().filter((key) => key !== 'gameData');
    if (changed.length > 0) {
      throw refuse('only gameData can change');
    }
    return;
  }
  if (account.id) {
    throw refuse('the record id is chosen by the backend');
  }
  const login = account.get('login');
  const pas = account.get('pas');
  if (typeof login !== 'string' || login.length === 0) {
    throw new Parse.Error(Parse.Error.VALIDATION_ERROR, 'login is missing');
  }
  if (typeof pas !== 'string' || pas.length < 2) {
    throw new Parse.Error(Parse.Error.VALIDATION_ERROR, 'password is too short');
  }
  // The unique index on login is the real guard; this only spares a hash for a login already taken.
  if (await new Parse.Query(USERS).equalTo('login', login).first(master)) {
    throw new Parse.Error(Parse.Error.DUPLICATE_VALUE, 'login is taken');
  }
  // The id is chosen here so the hash can be stored before the account exists.
  account.id = newObjectId();
  await storeHash(account.id, pas);
  account.unset('pas');
});

Parse.Cloud.beforeFind(USERS, async (request) => {
  if (request.master || request.isGet) {
    return;
  }
  if (request.count) {
    throw refuse('accounts are not counted');
  }
  const where = request.query.toJSON().where || {};
  const keys = Object.keys(where);
  if (keys.length !== 2 || typeof where.login !== 'string' || typeof where.pas !== 'string') {
    throw refuse('an account is looked up by login and password only');
  }
  const answer = new Parse.Query(USERS);
  const account = await new Parse.Query(USERS).equalTo('login', where.login).first(master);
  if (!account) {
    answer.doesNotExist('objectId');
    return answer;
  }
  const stored = await new Parse.Query(HASHES).equalTo('account', account.id).first(master);
  if (stored) {
    if (!(await passwordMatches(where.pas, stored.get('hash')))) {
      throw new Parse.Error(Parse.Error.SCRIPT_FAILED, 'wrong password');
    }
  } else {
    // An account made before hashing: its text is checked once, then replaced by a hash.
    const legacy = account.get('pas');
    if (typeof legacy !== 'string' || !sameText(legacy, where.pas)) {
      throw new Parse.Error(Parse.Error.SCRIPT_FAILED, 'wrong password');
    }
    await storeHash(account.id, where.pas);
    account.unset('pas');
    await account.save(null, master);
  }
  answer.equalTo('objectId', account.id);
  return answer;
});

Parse.Cloud.afterDelete(USERS, async (request) => {
  const hashes = await new Parse.Query(HASHES).equalTo('account', request.object.id).find(master);
  await Parse.Object.destroyAll(hashes, master);
});

// A test sets answerDelayMs on a code to hold the deletion's answer back after the record is gone.
Parse.Cloud.afterDelete(CODES, async (request) => {
  const delay = Number(request.object.get('answerDelayMs'));
  if (Number.isFinite(delay) && delay > 0) {
    await new Promise((resolve) => setTimeout(resolve, Math.min(delay, 60000)));
  }
});
