// Validates a .glb or .gltf file with the Khronos glTF validator and prints its report as
// JSON on standard output; exits with 0 when it could run (the report tells the verdict).
"use strict";
const fs = require("fs");
const path = require("path");
const validator = require("gltf-validator");

const file = process.argv[2];
if (!file) {
    console.error("usage: node validate.js FILE.glb|FILE.gltf");
    process.exit(2);
}
const bytes = new Uint8Array(fs.readFileSync(file));
validator
    .validateBytes(bytes, {
        uri: path.basename(file),
        maxIssues: 0,
        externalResourceFunction: (uri) =>
            new Promise((resolve, reject) => {
                fs.readFile(path.resolve(path.dirname(file), decodeURIComponent(uri)), (error, data) =>
                    error ? reject(error.toString()) : resolve(new Uint8Array(data)));
            }),
    })
    .then((report) => {
        console.log(JSON.stringify(report, null, 2));
    })
    .catch((error) => {
        console.error(`the validator could not read ${file}: ${error}`);
        process.exit(1);
    });
