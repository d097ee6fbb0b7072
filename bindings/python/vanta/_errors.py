"""The package's exceptions: each carries the library's own message."""


class Error(Exception):
    """A failure of the library; the message is the library's own."""


class FileError(Error):
    """A file could not be opened, created, described or closed."""


class ReadError(Error):
    """A variable, time or window that the file cannot serve."""


class WriteError(Error):
    """A time step that could not be written."""


class GridError(Error):
    """A grid that the grid description file does not hold."""


class TransformError(Error):
    """A transform whose set-up the engine refuses."""


class RunError(Error):
    """A run that failed as the program would have: `status` is the
    program's exit status, the message what it said."""

    def __init__(self, message, status):
        super().__init__(message)
        self.status = status
