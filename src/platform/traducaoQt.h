#pragma once

class QCoreApplication;

// Qt's own texts (the standard buttons "Sim", "Não", "Cancelar"; the command-line parser's
// "Uso:", "Opções:", its errors) in Brazilian Portuguese: the copy installed with the program
// first (PREFIX/share/zamdados/translations beside PREFIX/bin), else the system's. With
// sempre false, only in a Portuguese locale; true for a program whose own texts are all
// Portuguese, so that none is half English in another locale. False when no translation was
// found.
bool carregarTraducaoQt(QCoreApplication &app, bool sempre);
