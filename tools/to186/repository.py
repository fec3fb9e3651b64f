"""The repository the translator is part of: the runtime's and the in-line routines' files
are read or named from it, so that neither the translator nor nasm needs to be told where."""

import os

REPOSITORY = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def repository_path(relative):
    return os.path.join(REPOSITORY, relative)
