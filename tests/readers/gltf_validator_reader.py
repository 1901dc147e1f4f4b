"""The Khronos glTF validator (npm gltf-validator, installed by scripts/setup.sh into
tests/readers/gltf_validator/) reads a .glb or .gltf file and reports its errors, warnings,
infos and hints."""
import json
import os
import shutil

from reader_support import ReaderRefused, run_reader

FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "gltf_validator")


class Report:
    def __init__(self, report):
        self.issues = report["issues"]
        self.info = report.get("info", {})

    def count(self, kind):
        return self.issues[kind]


def validate(path):
    """The validator's report; refuses a file with any error or warning, quoting them."""
    node = shutil.which("node") or shutil.which("nodejs")
    if not node or not os.path.isdir(os.path.join(FOLDER, "node_modules", "gltf-validator")):
        raise AssertionError("the glTF validator is not installed: run ./scripts/setup.sh")
    status, output = run_reader([node, os.path.join(FOLDER, "validate.js"), path])
    if status != 0:
        raise ReaderRefused(f"the glTF validator cannot read {path} (exit {status}):\n{output[-2000:]}")
    report = Report(json.loads(output))
    if report.count("numErrors") or report.count("numWarnings"):
        said = [f"{message['severity']} {message['code']}: {message['message']} at {message.get('pointer', message.get('offset'))}"
                for message in report.issues["messages"][:10]]
        raise ReaderRefused(f"the glTF validator finds {report.count('numErrors')} errors and "
                            f"{report.count('numWarnings')} warnings in {path}:\n" + "\n".join(said))
    return report
