// The classes of the test backend. The schema is locked: clients can add neither classes nor fields.
'use strict';

const everyone = { '*': true };
const nobody = {};

module.exports = [
  {
    className: 'Vorlune2Users',
    fields: {
      login: { type: 'String' },
      // Only a record made before hashing keeps it; cloud code turns every password into a hash.
      pas: { type: 'String' },
      gameData: { type: 'Object' },
    },
    classLevelPermissions: {
      find: everyone,
      get: everyone,
      create: everyone,
      update: everyone,
      delete: everyone,
      count: nobody,
      addField: nobody,
      protectedFields: { '*': ['pas'] },
    },
  },
  {
    // The password hashes, one record per account; the master key alone reaches them.
    className: 'Vorlune2UserHashes',
    fields: {
      account: { type: 'String' },
      hash: { type: 'String' },
    },
    classLevelPermissions: {
      find: nobody,
      get: nobody,
      create: nobody,
      update: nobody,
      delete: nobody,
      count: nobody,
      addField: nobody,
      protectedFields: {},
    },
  },
  {
    className: 'Vorlune2Promocodes',
    fields: {
      presents: { type: 'Object' },
      // Tests only: the deletion's answer waits this long after the record is gone.
      answerDelayMs: { type: 'Number' },
    },
    classLevelPermissions: {
      find: nobody,
      get: everyone,
      create: nobody,
      update: nobody,
      delete: everyone,
      count: nobody,
      addField: nobody,
      protectedFields: {},
    },
  },
];
