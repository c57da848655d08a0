#pragma once

#include <QString>

// Joins a name to a path text with the separator the base already uses: "\" when the base
// holds a backslash, "/" otherwise. Nothing else is changed.
QString juntarCaminho(const QString &base, const QString &nome);

// Turns the program's path text into a path of the local file system.
// On Windows the path text is the path itself.
// On Linux a network share \\SERVER\SHARE\rest is found under $ZAMDADOS_SMB/SERVER/SHARE
// when that variable names a folder, else under the desktop's SMB mounts; a drive-letter
// path names nothing and is never found. A ".." never climbs above the share or the drive,
// and a server or share name that could leave the mount folder ("", ".", "..", or one with
// a "/") makes the path one that is never found.
QString caminhoLocal(const QString &caminho);

// Whether the program in pastaPrograma was installed into a prefix of the system, as a
// package or an install puts it: its folder is the bin folder of a prefix .../usr,
// .../usr/local, .../opt/NAME or .../.local (a user's own prefix), wherever that prefix lies
// (an install staged into a DESTDIR counts), and the main application (ZAM7.exe) is not
// beside it. Such a folder is the system's, for programs only, writable or not.
bool programaInstalado(const QString &pastaPrograma);

// The folder of this user's own settings of the program: ZamDados in the platform's standard
// place for them (~/.config/ZamDados on Linux, after $XDG_CONFIG_HOME). Both programs use
// this one name, whatever their application name. The folder may not exist yet.
QString pastaDeConfiguracaoDoUsuario();

// The folder of ZamDados.Hosts.txt and zamcon.ini.
// An installed program (programaInstalado) keeps them in the folder named by the environment
// variable ZAMDADOS_PASTA, else in pastaDeConfiguracaoDoUsuario(), made here when missing so
// that the first file written finds it; whoever runs it, root included, nothing goes beside
// the executable.
// Any other copy keeps them beside the program, where the main application keeps zamcon.ini
// too; one whose folder may not be written finds them in ZAMDADOS_PASTA instead, and without
// that variable its own folder is the answer all the same: whatever cannot be written there
// is reported when it is written.
QString pastaDeConfiguracao(const QString &pastaPrograma);

// The folder of this user's own files of the program (the platform's standard place for an
// application's data, e.g. ~/.local/share/ZamDados on Linux, named after the application);
// empty when the system gives none. The folder itself may not exist yet.
QString pastaDoUsuario();

// Whether a text holds a control character (codes below 32, and 127): no Windows name can
// hold one, and a line break would split the line of a file that records the text.
bool temCaractereDeControle(const QString &texto);
// The text with its control characters written out ("\n", "\r", "\t", "\x1B"), for messages.
QString textoVisivel(const QString &texto);

// Whether a text can be the name of one folder on every system that shares these folders:
// not empty once trimmed, no path separator, no ".." anywhere, no control character, none of
// the characters Windows refuses in names (< > : " / \ | ? *), no final blank or dot, and
// no device name such as CON or COM1.
bool nomePastaValido(const QString &nome);
