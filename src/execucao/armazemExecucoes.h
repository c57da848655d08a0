#pragma once

#include "execucao/execucao.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

// What a stored run is, without its outcomes: enough to list it and to find it again.
struct TExecucaoGuardada
{
    // The name of its file, without the extension; ids sort in the order the runs were
    // stored.
    QString id;
    // The data folder (its share) the run was made over.
    QString pasta;
    QString sql;
    // When the run began.
    QDateTime quando;
    qint64 ms = 0;
    int bases = 0;
    int comResultado = 0;
    int falhas = 0;
    // The check the run was made for; empty for any other run.
    QString verificacao;
};

// The runs kept per user, each in a file of its own: a first line of JSON that tells what the
// run is (read to list the runs without opening them), then the outcomes in a compressed
// binary form. Only the newest runs are kept. A file is written whole or not at all; one
// that cannot be read is left where it is and skipped with a warning.
class TArmazemExecucoes
{
public:
    static constexpr int limitePadrao = 200;
    static inline const QString extensao = QStringLiteral(".zdexec");

    // The user's data folder for runs: ~/.local/share/ZamDados/execucoes on Linux.
    static QString pastaPadrao();

    explicit TArmazemExecucoes(const QString &pasta = pastaPadrao(), int limite = limitePadrao);

    // How the id of a run begun at quando starts: every run stored with a smaller id began
    // earlier, so that this is the antesDe of anterior for a run not stored yet.
    static QString inicioDoId(const QDateTime &quando);

    const QString &pasta() const { return FPasta; }

    // Stores the run and removes the oldest beyond the limit; returns the stored run with its
    // id. Throws EZamErro when it cannot be written (nothing is then left half written).
    TExecucaoGuardada guardar(TExecucaoGuardada dados, const TExecucao &execucao) const;

    // The same data folder, however its separators and its end are written ("\\srv\\zam",
    // "//srv/zam/"): the window names it as the list of data folders does, the command line
    // as the user typed it.
    static bool mesmaPasta(const QString &uma, const QString &outra);

    // The stored runs, newest first; of one data folder only when pasta is given (see
    // mesmaPasta). A file that cannot be read adds its warning to avisos.
    std::vector<TExecucaoGuardada> listar(const QString &pasta = QString(),
                                          QStringList *avisos = nullptr) const;

    // A stored run, whole. Throws EZamErro when there is no such run or it cannot be read.
    TExecucao abrir(const QString &id, TExecucaoGuardada *dados = nullptr) const;

    // The newest run stored before the run antesDe (or of all, when empty) with the same
    // text over the same data folder, made for the same check (or for none).
    std::optional<TExecucaoGuardada> anterior(const QString &pasta, const QString &sql,
                                              const QString &verificacao,
                                              const QString &antesDe = QString(),
                                              QStringList *avisos = nullptr) const;

private:
    friend class TGravacaoExecucao;
    QString arquivoDe(const QString &id) const;
    void descartarAntigas() const;

    QString FPasta;
    int FLimite;
};

// Stores a run as its outcomes come, one database at a time, so that the run is never whole
// in memory to be stored: the outcomes go compressed to a file of their own in the store's
// folder, and concluir puts the stored run in its place, header first. Without concluir
// (an exception, a run given up), nothing is left behind. Every call throws EZamErro when the
// store cannot be written; the object is then of no more use.
class TGravacaoExecucao
{
public:
    // nomes: the databases of the run in its order, as its outcomes' indice count them.
    TGravacaoExecucao(const TArmazemExecucoes &armazem, const QStringList &nomes,
                      const QLocale &local);
    ~TGravacaoExecucao();
    TGravacaoExecucao(const TGravacaoExecucao &) = delete;
    TGravacaoExecucao &operator=(const TGravacaoExecucao &) = delete;

    // An outcome that ended; each database once, in the order they end.
    void adicionar(const TResultadoBase &resultado);
    // As TArmazemExecucoes::guardar: the run stored, with its id.
    TExecucaoGuardada concluir(TExecucaoGuardada dados);

private:
    struct TCorpo;
    void conferir() const;

    TArmazemExecucoes FArmazem;
    std::unique_ptr<TCorpo> FCorpo;
};

// A run that stands on its own: the databases it names (records made from the data folder
// and each name) and the outcomes. Used to read back stored runs and earlier outputs.
TExecucao execucaoDeOutcomes(const QString &pasta, const QString &sql, const QLocale &local,
                             const QStringList &nomes, std::vector<TResultadoBase> resultados);

// A run read back from its jsonl output grouped by database (objects with "base", "campos",
// "linhas", "erro"): the values as they were written, no types. Throws EZamErro, naming the
// line, for any other text.
TExecucao execucaoDeJsonl(const QString &texto, const QString &pasta, const QString &sql);
