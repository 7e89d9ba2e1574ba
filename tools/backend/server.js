// Starts the test backend on the loopback. Everything that differs between runs comes from the environment,
// which scripts/backend.sh fills: ports, keys, the database address and the folder for logs.
'use strict';

const path = require('path');
const { ParseServer } = require('parse-server');

function need(name) {
  const value = process.env[name];
  if (!value) {
    console.error(`backend: ${name} is not set`);
    process.exit(2);
  }
  return value;
}

const port = Number(need('BACKEND_PORT'));
const mountPath = '/1';

ParseServer.startApp({
  appId: need('BACKEND_APP_ID'),
  restAPIKey: need('BACKEND_REST_KEY'),
  masterKey: need('BACKEND_MASTER_KEY'),
  masterKeyIps: ['127.0.0.1', '::1'],
  maintenanceKey: need('BACKEND_MAINTENANCE_KEY'),
  databaseURI: need('BACKEND_DATABASE_URI'),
  host: '127.0.0.1',
  port,
  mountPath,
  serverURL: `http://127.0.0.1:${port}${mountPath}`,
  cloud: path.join(__dirname, 'cloud', 'main.js'),
  logLevel: 'error',
  logsFolder: need('BACKEND_LOG_DIR'),
  allowClientClassCreation: false,
  allowCustomObjectId: true,
  enableAnonymousUsers: false,
  schema: {
    definitions: require('./schema.js'),
    lockSchemas: true,
    strict: true,
  },
}).catch((error) => {
  console.error(`backend: the server did not start: ${error && error.message ? error.message : error}`);
  process.exit(1);
});
