"""The local cluster of ``python3 -m zorv.dask``: every listening socket on
127.0.0.1, no dashboard and no other HTTP port, and workers that keep
glibc's memory settings and leave Ctrl-C to the client."""

from __future__ import annotations

import signal
from typing import Optional

from distributed import LocalCluster, Scheduler, Worker

HOST = "127.0.0.1"


class _NoHttp:
    """A node without the HTTP server Dask starts beside every scheduler and
    worker (health and metrics pages, on a port of its own)."""

    def start_http_server(self, routes, dashboard_address, default_port=0, ssl_options=None):
        pass


class QuietScheduler(_NoHttp, Scheduler):
    pass


class QuietWorker(_NoHttp, Worker):
    def __init__(self, *args, **kwargs):
        # Ctrl-C on a terminal reaches the whole process group: the client
        # stops the work, and a worker would only print a traceback.
        try:
            signal.signal(signal.SIGINT, signal.SIG_IGN)
        except ValueError:  # not the main thread
            pass
        super().__init__(*args, **kwargs)


class QuietCluster(LocalCluster):
    """A LocalCluster of :class:`QuietScheduler` and nannies that start
    :class:`QuietWorker` processes."""

    async def _start(self):
        self.scheduler_spec["cls"] = QuietScheduler
        self.new_spec["options"]["worker_class"] = QuietWorker
        for worker in self.worker_spec.values():
            worker["options"]["worker_class"] = QuietWorker
        await super()._start()


def local_cluster(n_workers: Optional[int] = None, threads_per_worker: int = 1, **kwargs):
    """A :class:`QuietCluster` of ``n_workers`` worker processes (default:
    one per usable core) of ``threads_per_worker`` threads, listening on
    127.0.0.1 only, with no dashboard or other HTTP port. Its workers keep
    glibc's own memory settings: Dask's nanny otherwise starts them with
    ``MALLOC_TRIM_THRESHOLD_=65536``, which returns every call's scratch
    memory to the system and makes ``Zorv4`` fault it in again, about 2.4
    times slower on 256x256 prints. Other keyword arguments go to
    LocalCluster."""
    import dask

    from ..batch import usable_cores

    environ = dict(dask.config.get("distributed.nanny.pre-spawn-environ", {}))
    environ.pop("MALLOC_TRIM_THRESHOLD_", None)
    options = dict(threads_per_worker=threads_per_worker, processes=True, host=HOST,
                   dashboard_address=None, worker_dashboard_address=None)
    options.update(kwargs)
    # Ctrl-C on a terminal reaches the worker processes too: they start with
    # it ignored (an ignored signal stays ignored in a child), so that one
    # hit while starting prints no traceback; the client takes it again once
    # the cluster runs.
    import threading

    main = threading.current_thread() is threading.main_thread()
    before = signal.signal(signal.SIGINT, signal.SIG_IGN) if main else None
    try:
        with dask.config.set({"distributed.nanny.pre-spawn-environ": environ}):
            return QuietCluster(n_workers=n_workers or usable_cores(), **options)
    finally:
        if main:
            signal.signal(signal.SIGINT, before)
