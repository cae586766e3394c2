"""What the test tools that edit the workspace behind the app's back share:
finding the task they edit and telling whether their last edit is still
there."""
import sys


def edited_task(doc, task_id, last, pick):
    """The task with `task_id` (or `pick` of the tasks when there is none
    yet), its id, and whether an edit of ours was reverted: the task gone,
    or its title other than `last` after we wrote `last`."""
    if task_id is None:
        task_id = pick(doc["tasks"])["id"]
    task = next((t for t in doc["tasks"] if t["id"] == task_id), None)
    reverted = task is None or (last is not None and task["title"] != last)
    if reverted:
        print("reverted: found %r after writing %r" % (task and task["title"], last), file=sys.stderr, flush=True)
    return task, task_id, reverted
