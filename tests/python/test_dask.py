"""Batch measurement on Dask: a LocalCluster of two worker processes gives the
tool's CSV, also when one worker is killed while tasks run and for WSQ files
and transactions; the command line works with its own LocalCluster and with
`dask scheduler` / `dask worker`."""

import contextlib
import json
import os
import pathlib
import shutil
import signal
import subprocess
import sys
import time

import pytest

pytest.importorskip("pandas")
pytest.importorskip("dask.dataframe")
distributed = pytest.importorskip("distributed")

import zorv  # noqa: E402
import zorv.dask  # noqa: E402
from conftest import read_terminal, run_tool  # noqa: E402

HERE = pathlib.Path(__file__).resolve().parent


@pytest.fixture(scope="module")
def client():
    # Worker processes import this folder's modules (the plugin below).
    os.environ["PYTHONPATH"] = os.pathsep.join(
        [str(HERE)] + [p for p in os.environ.get("PYTHONPATH", "").split(os.pathsep) if p]
    )
    cluster = zorv.dask.local_cluster(2, silence_logs=50)
    with distributed.Client(cluster) as c:
        yield c
    cluster.close()


@pytest.fixture(scope="module")
def inputs(conformance, tool):
    folder, names = conformance
    paths = [str(folder / n) for n in names] + [str(folder / "missing.pgm")]
    expected = run_tool(tool, ["measure", "--format", "csv", "--quiet", *paths], folder)
    return paths, expected


def frame_csv(frame):
    return zorv.columns.to_csv_text(zorv.dask.to_measurements(frame))


def test_local_cluster_gives_the_tools_csv(client, inputs):
    paths, expected = inputs
    # Workers keep glibc's memory settings (see local_cluster).
    environ = client.run(lambda: os.environ.get("MALLOC_TRIM_THRESHOLD_"))
    assert len(environ) == 2 and set(environ.values()) == {None}
    frame = zorv.dask.measure_files(paths, partition_size=3)
    assert frame.npartitions == (len(paths) + 2) // 3
    result = frame.compute()
    assert list(result.index) == list(range(len(paths)))
    assert str(result["threshold"].dtype) == "Int64"
    assert frame_csv(result) == expected
    # The frame's own operations work on the cluster.
    assert int((frame["status"] == "error").sum().compute()) == 1


def test_killed_worker_loses_and_repeats_nothing(client, inputs, tmp_path):
    from killer import KillOnce

    paths, expected = inputs
    marker = tmp_path / "killed"
    client.register_worker_plugin(KillOnce(str(marker), after=3), name="kill-once")
    try:
        frame = zorv.dask.measure_files(paths, partition_size=2)
        result = frame.compute()
    finally:
        client.unregister_worker_plugin("kill-once")
    assert marker.exists(), "no worker was killed"
    assert list(result["file"]) == paths
    assert frame_csv(result) == expected


@pytest.mark.parametrize("which", ["generated", "an2", "wsq"])
def test_workers_read_wsq_and_transactions_through_the_tool(client, tool, request, which):
    # The workers find the tool as the package does ($ZORV_TOOL here).
    if which == "generated":
        folder = request.getfixturevalue("tool_formats")
    else:
        folder = request.getfixturevalue("shared_data") / which
    expected = run_tool(tool, ["measure", "--format", "csv", "--quiet", str(folder)], "/")
    frame = zorv.dask.measure_files([str(folder)], partition_size=2)
    assert frame_csv(frame.compute()) == expected


def _run_cli(args, env=None):
    done = subprocess.run(
        [sys.executable, "-m", "zorv.dask", *args], capture_output=True, text=True,
        env=env, timeout=300,
    )
    return done


def test_command_writes_the_tools_csv_with_its_own_cluster(conformance, tool, tmp_path):
    folder, names = conformance
    tree = tmp_path / "tree"
    (tree / "sub").mkdir(parents=True)
    for i, name in enumerate(names):
        shutil.copy(folder / name, tree / ("sub" if i % 3 == 0 else "") / name)
    expected = run_tool(tool, ["measure", "--format", "csv", "--quiet", "-r", str(tree)], tmp_path)
    out = tmp_path / "out.csv"
    done = _run_cli([str(tree), "-r", "-o", str(out), "--workers", "2", "--partition-size", "4"])
    assert done.returncode == 0, done.stderr
    assert out.read_bytes().decode() == expected


def test_command_on_dask_scheduler_and_worker(inputs, tmp_path):
    paths, expected = inputs
    dask = shutil.which("dask", path="/usr/bin:" + os.environ.get("PATH", ""))
    if dask is None:
        pytest.skip("the dask command is not installed")
    info = tmp_path / "scheduler.json"
    common = ["--no-dashboard"]
    scheduler = subprocess.Popen(
        [dask, "scheduler", "--port", "0", "--scheduler-file", str(info), *common],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True,
    )
    worker = None
    try:
        deadline = time.monotonic() + 60
        while not info.exists() and time.monotonic() < deadline:
            time.sleep(0.1)
        address = json.loads(info.read_text())["address"]
        worker = subprocess.Popen(
            [dask, "worker", "--scheduler-file", str(info), "--nworkers", "2", "--nthreads", "1", *common],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True,
        )
        out = tmp_path / "out.csv"
        # Half the paths on the command line, half from a list file.
        listed = tmp_path / "paths.txt"
        listed.write_text("\n".join(paths[len(paths) // 2:]) + "\n\n")
        done = _run_cli([*paths[: len(paths) // 2], "--from-file", str(listed), "-o", str(out),
                         "--scheduler", address, "--partition-size", "5"])
        # One input is missing: exit status 1 and a message, as the tool.
        assert done.returncode == 1, done.stderr
        assert "missing.pgm: no such file or folder" in done.stderr
        assert out.read_bytes().decode() == expected
    finally:
        for proc in (worker, scheduler):
            if proc is not None:
                os.killpg(proc.pid, signal.SIGTERM)
        for proc in (worker, scheduler):
            if proc is not None:
                try:
                    proc.wait(timeout=30)
                except subprocess.TimeoutExpired:
                    os.killpg(proc.pid, signal.SIGKILL)
                    proc.wait()


def test_command_usage_errors():
    for args in (["a.pgm"], ["-o", "x.csv"], ["a.pgm", "-o", "x.csv", "--workers", "0"],
                 ["a.pgm", "-o", "x.csv", "--threshold", "256"],
                 ["a.pgm", "-o", "x.csv", "--scheduler", "tcp://h:1", "--workers", "2"]):
        done = _run_cli(args)
        assert done.returncode == 2, args
        assert "usage" in done.stderr


def test_terminal_run_shows_progress_summary_and_stops_on_ctrl_c(conformance, tmp_path):
    """On a terminal: Dask's progress bar and the tool's closing line, the
    skipped files counted; Ctrl-C while measuring is one line and status 130."""
    import pty

    folder, names = conformance
    tree = tmp_path / "tree"
    tree.mkdir()
    for i in range(4000):
        os.symlink(folder / names[i % len(names)], tree / f"{i:05d}.pgm")
    (tree / "notes.txt").write_text("x")

    def run(interrupt_after):
        primary, secondary = pty.openpty()
        proc = subprocess.Popen(
            [sys.executable, "-m", "zorv.dask", str(tree), "-o", str(tmp_path / "o.csv"),
             "--workers", "2", "--partition-size", "8"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=secondary,
            start_new_session=True)
        os.close(secondary)
        if interrupt_after is not None:
            # Once the bar runs, the cluster is up and measuring.
            seen = b""
            while b"Completed" not in seen:
                seen += os.read(primary, 4096)
            time.sleep(interrupt_after)
            os.killpg(proc.pid, signal.SIGINT)
        else:
            seen = b""
        seen = read_terminal(primary, seen)
        return proc.wait(timeout=120), seen.decode(errors="replace")

    code, text = run(None)
    assert code == 0, text
    assert "% Completed" in text
    assert "zorv: 1 file skipped in folders: 1 extension .txt not read" in text
    assert "zorv: 4000 images measured, 0 errors, 1 skipped, " in text
    code, text = run(0.05)
    assert code == 130, text
    lines = [line for line in text.replace("\r", "\n").splitlines()
             if line.strip() and "Completed" not in line and "\x1b[2K" != line.strip()]
    assert lines[-1].strip().endswith("zorv: interrupted"), text
    assert "Traceback" not in text and len(lines) <= 2, text


def _on_terminal(command, cwd):
    """What `command` writes to standard error when that is a terminal."""
    import pty

    primary, secondary = pty.openpty()
    proc = subprocess.Popen([str(c) for c in command], cwd=cwd, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=secondary)
    os.close(secondary)
    seen = read_terminal(primary)
    os.close(primary)
    proc.wait(timeout=120)
    return seen.decode(errors="replace")


def test_closing_summary_counts_other_records_as_the_tool_does(tool, tool_formats, tmp_path):
    """A transaction's records of other types (prints.an2 holds one) are in
    the closing line, as in the tool's."""
    import re

    named = [tool_formats / "prints.an2", tool_formats / "print.wsq"]
    said = r"\d+ transaction records? of other types skipped"
    by_tool = _on_terminal([tool, "measure", "--format", "csv", "-o", tmp_path / "t.csv", *named],
                           tmp_path)
    by_dask = _on_terminal([sys.executable, "-m", "zorv.dask", *named, "-o", tmp_path / "d.csv",
                            "--workers", "1"], tmp_path)
    assert re.findall(said, by_tool) == ["1 transaction record of other types skipped"], by_tool
    assert re.findall(said, by_dask) == re.findall(said, by_tool), by_dask
    assert (tmp_path / "d.csv").read_bytes() == (tmp_path / "t.csv").read_bytes()


def _linked_tree(conformance, tmp_path, count):
    folder, names = conformance
    tree = tmp_path / "tree"
    tree.mkdir()
    for i in range(count):
        os.symlink(folder / names[i % len(names)], tree / f"{i:05d}.pgm")
    return tree


def _wait_for_rows(proc, out, size=200, timeout=120):
    """Until the command has written its first partitions (or has ended)."""
    deadline = time.monotonic() + timeout
    while proc.poll() is None and time.monotonic() < deadline:
        if out.exists() and out.stat().st_size > size:
            return
        time.sleep(0.01)


def test_command_resumes_after_its_client_is_killed(conformance, tool, tmp_path):
    """SIGKILL at random points of a run and of its resumption, SIGTERM once:
    --resume then gives the bytes of one uninterrupted run."""
    import random

    tree = _linked_tree(conformance, tmp_path, 3000)
    expected = run_tool(tool, ["measure", "--format", "csv", "--quiet", str(tree)], tmp_path)
    out = tmp_path / "out.csv"
    rng = random.Random(5)
    command = [sys.executable, "-m", "zorv.dask", str(tree), "-o", str(out), "--workers", "2",
               "--partition-size", "8", "-q"]
    for round in range(3):
        if out.exists():
            out.unlink()
        for resume in ([], ["--resume"]):
            proc = subprocess.Popen(command + resume, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.PIPE, start_new_session=True)
            _wait_for_rows(proc, out)
            time.sleep(rng.uniform(0, 0.3))
            if round == 0 and not resume:
                # SIGTERM stops as Ctrl-C does: whole rows, status 143.
                proc.send_signal(signal.SIGTERM)
                code = proc.wait(timeout=120)
                assert code in (0, 143), proc.stderr.read()
                if code == 143:
                    assert proc.stderr.read().decode().strip().endswith("zorv: interrupted")
                    assert out.read_bytes().endswith(b"\r\n")
                    assert expected.encode().startswith(out.read_bytes()[:200])
                with contextlib.suppress(ProcessLookupError):
                    os.killpg(proc.pid, signal.SIGKILL)
            else:
                with contextlib.suppress(ProcessLookupError):
                    os.killpg(proc.pid, signal.SIGKILL)
                proc.wait()
            proc.stderr.close()
        done = _run_cli([str(tree), "-o", str(out), "--workers", "2", "--resume", "-q"])
        assert done.returncode == 0, done.stderr
        assert out.read_bytes().decode() == expected, f"round {round}"
        assert not pathlib.Path(str(out) + ".resume").exists()


def test_command_loses_nothing_when_a_worker_is_killed(conformance, tool, tmp_path):
    tree = _linked_tree(conformance, tmp_path, 3000)
    expected = run_tool(tool, ["measure", "--format", "csv", "--quiet", str(tree)], tmp_path)
    out = tmp_path / "out.csv"
    proc = subprocess.Popen(
        [sys.executable, "-m", "zorv.dask", str(tree), "-o", str(out), "--workers", "2",
         "--partition-size", "8", "-q"],
        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, start_new_session=True)
    try:
        _wait_for_rows(proc, out)
        # The local cluster's worker processes are the command's children.
        workers = []
        for entry in pathlib.Path("/proc").iterdir():
            with contextlib.suppress(OSError, ValueError, IndexError):
                stat = (entry / "stat").read_text()
                ppid = int(stat.rsplit(")", 1)[1].split()[1])
                if ppid == proc.pid and b"spawn_main" in (entry / "cmdline").read_bytes():
                    workers.append(int(entry.name))
        if proc.poll() is None:
            assert workers, "no worker process found"
            os.kill(workers[0], signal.SIGKILL)
        code = proc.wait(timeout=300)
        assert code == 0, proc.stderr.read()
        assert out.read_bytes().decode() == expected
    finally:
        with contextlib.suppress(ProcessLookupError):
            os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()
        proc.stderr.close()
