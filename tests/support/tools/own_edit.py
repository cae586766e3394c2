"""What a stand-in writer does to the workspace each round: it reads the
file, checks that its last edit (the title of the first task it saw) is still
there, and makes the next one. A title found otherwise is an edit reverted
by another writer."""
import json
import sys


class OwnEdit:
    def __init__(self, name):
        self.name = name
        self.task_id = None
        self.last = None
        self.edits = 0
        self.reverted = 0

    def read(self, path):
        """The document with the next edit made; None between another
        writer's steps (not JSON yet); False once the task is gone."""
        try:
            with open(path, "rb") as f:
                doc = json.loads(f.read())
        except (OSError, ValueError):
            return None
        tasks = {t["id"]: t for t in doc["tasks"]}
        if self.task_id is None:
            self.task_id = doc["tasks"][0]["id"]
        task = tasks.get(self.task_id)
        if task is None or (self.last is not None and task["title"] != self.last):
            self.reverted += 1
            print("reverted: found %r after writing %r" % (task and task["title"], self.last), file=sys.stderr, flush=True)
        if task is None:
            return False
        self.edits += 1
        self.last = "%s %d" % (self.name, self.edits)
        task["title"] = self.last
        return doc
