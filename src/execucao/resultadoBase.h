#pragma once

#include "catalog/uTZamDadosList.h"
#include "execucao/linhasTexto.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TConsultaZam;
class TExecucao;
class TLinhasCompactas;
enum class TTipoCampoZam;

// What one database gave in a run: its fields and rows as text, or why it gave nothing.
struct TResultadoBase
{
    // The database's position in the list the run was given.
    int indice = -1;
    TZamDadosItemPtr registro;
    QString nome;
    QStringList campos;
    // Each value as text; a NULL is the null QString (isNull()), an empty text is not.
    TLinhasTexto linhas;
    // Time from the start of its work to its end.
    qint64 ms = 0;
    // The failure's message; empty when the database answered.
    QString erro;
    // Stopped by a cancel (erro is then "Cancelado").
    bool cancelada = false;
    // The type of each field, as campos: the values are text by now. Last, so that a list of
    // the members above initialises an outcome as before.
    std::vector<TTipoCampoZam> tipos;
    // Refused for a routine or view it uses that may change data (see rotinaQueAltera).
    bool recusadaPorRotina = false;
    // The rows kept compactly (see lerCompacto) instead of in linhas; null when they are in
    // linhas. Only what reads each row once, in order, takes them (the output formats, the
    // grouping by result, the store); the comparisons, the checks, valorTipado and the window
    // read linhas, and runs meant for them are read with lerComoTexto.
    std::shared_ptr<const TLinhasCompactas> compactas = nullptr;

    bool falhou() const { return !erro.isEmpty(); }
    // The rows, wherever they are kept.
    qint64 quantasLinhas() const;
    // Gives each row to f in order, wherever the rows are kept. Throws EZamErro when the
    // compact rows cannot be read back.
    void paraCadaLinha(const std::function<void(const QStringList &)> &f) const;
};

// The account of a whole run.
struct TResumoExecucao
{
    int bases = 0;
    // Databases that answered with at least one row.
    int comResultado = 0;
    // Databases that failed, the cancelled ones included.
    int falhas = 0;
    int canceladas = 0;
    qint64 ms = 0;
    bool cancelada = false;

    // "m bases · k com resultado · s sem linhas · f falhas · c canceladas · t s": every
    // database in one of the four counts, each noun in the right number.
    QString texto() const;
};

// "1 base", "0 bases", "2 bases": a count and its noun in the right number.
QString contagem(qint64 n, const QString &singular, const QString &plural);

// The text of the one box that reports a run's failures: "Falharam f de m bases:" and a line
// "nome: mensagem" per failure, the first ones only when there are very many.
QString textoDasFalhas(const std::vector<std::pair<QString, QString>> &falhas, int total);

// What is told of a run as it goes. The engine files each outcome into the run first: what
// this is told of is there to read. Every call is made on the thread that started the run,
// from its event loop; none while a worker waits.
class ISaidaExecucao
{
public:
    virtual ~ISaidaExecucao() = default;
    // A database's work begins: nothing but indice (its position in the run), registro and
    // nome is set.
    virtual void baseIniciada(const TResultadoBase &) {}
    // The databases that ended since the last call, by their positions in the run, in the
    // order they ended; execucao holds their outcomes.
    virtual void basesConcluidas(const TExecucao &execucao, const std::vector<int> &posicoes) = 0;
    // Every database has ended and been filed.
    virtual void execucaoConcluida(const TResumoExecucao &resumo) = 0;
};

// What a worker reads from a database's open query into its outcome; runs on the worker's
// thread. A failure is thrown (EZamErro).
using TLeitorBase = std::function<void(TConsultaZam &consulta, TResultadoBase &resultado)>;

// Reads the field names and every row, each value as the user reads it in that locale (see
// textoDoCampo), a NULL as the null QString; with apenasPrimeiroCampo, only the first field
// of each row.
TLeitorBase lerComoTexto(const QLocale &local, bool apenasPrimeiroCampo = false);
// The same values, kept compactly as they are fetched (TLinhasCompactas, in memory up to
// limiteMemoria and in a temporary file beyond it) instead of a QStringList per row: for a
// result read once, row after row, whatever its size.
TLeitorBase lerCompacto(const QLocale &local, bool apenasPrimeiroCampo = false,
                        qint64 limiteMemoria = 1024 * 1024);
