#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

// What the SQL window keeps of itself for this user from one opening to the next: the
// grouping last chosen, the window's size and the folder of the user's checks. They live in an INI
// file of the user's own configuration folder, never beside the program, which many users may
// share. A value that is missing or makes no sense is no value; a file that cannot be read or
// written costs the preferences only, reported with qWarning.
class TPreferenciasSql
{
public:
    // janela-sql.ini in the user's configuration folder of the program (the platform's
    // standard place for an application's settings, e.g. ~/.config/ZamDados on Linux);
    // empty when the system gives none.
    static QString arquivoPadrao();

    // Reads the file at once; an empty name reads and writes nothing.
    explicit TPreferenciasSql(QString arquivo = arquivoPadrao());

    const QString &arquivo() const { return FArquivo; }
    // The grouping last chosen: its position in agrupamentos.
    std::optional<int> agrupamento() const { return FAgrupamento; }
    // Both sides greater than zero.
    std::optional<QSize> tamanho() const { return FTamanho; }

    // The folder of checks the user chose; nothing while none was chosen.
    std::optional<QString> pastaVerificacoes() const { return FPastaVerificacoes; }
    // Keeps it and writes the file at once.
    void gravarPastaVerificacoes(const QString &pasta);

    // Keeps both and writes the file at once; a size that is not valid leaves the one kept,
    // and so does a grouping that is not one of agrupamentos.
    void gravar(int agrupamento, const QSize &tamanho);

    // The groupings as the file names them, in the order of the window's grouping box.
    static const QStringList agrupamentos;

private:
    // Writes every value kept.
    void escrever();

    QString FArquivo;
    std::optional<QString> FPastaVerificacoes;
    std::optional<int> FAgrupamento;
    std::optional<QSize> FTamanho;
};
