"""Dask inputs beyond local paths: http:// URLs of a server this test starts
on 127.0.0.1 and memory:// URLs are read as bytes on the workers and give
the tool's rows; relative paths reach a separate `dask scheduler` and
`dask worker` started in another folder by their absolute paths; the local
cluster listens on 127.0.0.1 only, with no HTTP port."""

import functools
import http.server
import os
import pathlib
import shutil
import signal
import subprocess
import sys
import threading
import time

import pytest

pytest.importorskip("pandas")
pytest.importorskip("fsspec")
distributed = pytest.importorskip("distributed")

import zorv  # noqa: E402
import zorv.dask  # noqa: E402
from conftest import parse_csv, run_tool  # noqa: E402


@pytest.fixture(scope="module")
def cluster():
    c = zorv.dask.local_cluster(2, silence_logs=50)
    with distributed.Client(c) as client:
        yield c, client
    c.close()


@pytest.fixture(scope="module")
def server(conformance):
    folder, _ = conformance
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=str(folder))
    handler.log_message = lambda *args: None
    httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    thread = threading.Thread(target=httpd.serve_forever, daemon=True)
    thread.start()
    yield f"http://127.0.0.1:{httpd.server_address[1]}"
    httpd.shutdown()


def rows_without_names(text):
    return [{**r, "file": ""} for r in parse_csv(text)]


def test_local_cluster_listens_on_loopback_only_without_http(cluster):
    psutil = pytest.importorskip("psutil")
    me = psutil.Process()
    listening = [(p.pid, s.laddr) for p in [me] + me.children(recursive=True)
                 for s in p.connections(kind="inet") if s.status == psutil.CONN_LISTEN]
    c, client = cluster
    workers = client.scheduler_info()["workers"]
    # The scheduler, and each worker with its nanny: nothing else (this
    # test runs before the module's HTTP server starts).
    expected = {c.scheduler_address} | set(workers) | {w["nanny"] for w in workers.values()}
    assert {f"tcp://{a.ip}:{a.port}" for _, a in listening} == expected, listening
    assert {addr.ip for _, addr in listening} == {"127.0.0.1"}
    assert all(addr.port != 8787 for _, addr in listening)


def test_http_and_memory_urls_give_the_tools_rows(cluster, server, conformance, tool):
    pytest.importorskip("aiohttp")
    pytest.importorskip("requests")
    _, client = cluster
    folder, names = conformance
    names = names[:8]
    expected = run_tool(tool, ["measure", "--format", "csv", "--quiet",
                               *[str(folder / n) for n in names], str(folder / "missing.pgm")], "/")
    # memory:// lives in each process: the workers write their copies.
    def put(pairs):
        import fsspec

        fs = fsspec.filesystem("memory")
        for name, data in pairs:
            fs.pipe(f"/zorv-test/{name}", data)

    pairs = [(n, (folder / n).read_bytes()) for n in names]
    client.run(put, pairs)
    for base in (server, "memory://zorv-test"):
        urls = [f"{base}/{n}" for n in names] + [f"{base}/missing.pgm"]
        frame = zorv.dask.measure_files(urls, partition_size=3).compute()
        ours = zorv.columns.to_csv_text(zorv.dask.to_measurements(frame))
        assert [r["file"] for r in parse_csv(ours)] == urls
        assert rows_without_names(ours) == rows_without_names(expected)


def test_relative_paths_reach_a_separate_cluster_by_absolute_path(conformance, tool, tmp_path):
    dask = shutil.which("dask", path="/usr/bin:" + os.environ.get("PATH", ""))
    if dask is None:
        pytest.skip("the dask command is not installed")
    folder, names = conformance
    data = tmp_path / "data"
    (data / "sub").mkdir(parents=True)
    for i, n in enumerate(names[:6]):
        shutil.copy(folder / n, data / ("sub" if i % 2 else "") / n)
    elsewhere = tmp_path / "elsewhere"
    elsewhere.mkdir()
    info = tmp_path / "scheduler.json"
    common = ["--no-dashboard"]
    procs = [subprocess.Popen([dask, "scheduler", "--host", "127.0.0.1", "--port", "0",
                               "--scheduler-file", str(info), *common], cwd=elsewhere,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              start_new_session=True)]
    try:
        deadline = time.monotonic() + 60
        while not info.exists() and time.monotonic() < deadline:
            time.sleep(0.1)
        import json

        address = json.loads(info.read_text())["address"]
        procs.append(subprocess.Popen(
            [dask, "worker", "--scheduler-file", str(info), "--nworkers", "2", "--nthreads", "1",
             *common], cwd=elsewhere, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True))
        expected = run_tool(tool, ["measure", "--format", "csv", "--quiet", "-r", "data",
                                   "data/sub/" + names[1]], tmp_path)
        out = tmp_path / "out.csv"
        done = subprocess.run([sys.executable, "-m", "zorv.dask", "-r", "data",
                               "data/sub/" + names[1], "-o", str(out), "--scheduler", address],
                              cwd=tmp_path, capture_output=True, text=True, timeout=300)
        assert done.returncode == 0, done.stderr
        assert out.read_bytes().decode() == expected
    finally:
        for proc in procs:
            os.killpg(proc.pid, signal.SIGTERM)
        for proc in procs:
            try:
                proc.wait(timeout=30)
            except subprocess.TimeoutExpired:
                os.killpg(proc.pid, signal.SIGKILL)
                proc.wait()
