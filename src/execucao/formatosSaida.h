#pragma once

#include "execucao/agrupamentoResultado.h"
#include "execucao/diferencas.h"
#include "execucao/execucao.h"
#include "execucao/resultadoBase.h"

#include <QHash>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <vector>

enum class TFormatoSaida {
    // Aligned text for a person.
    Tabela,
    // RFC 4180 with ';' as separator, UTF-8, a header line.
    Csv,
    // One JSON object per line.
    Jsonl
};

enum class TAgrupamentoSaida { Base, Resultado, Diferenca };

// Writes a run's outcomes as text. Grouped by database, csv is "base;<fields>;erro" (the
// fields of the first database that answered; erro empty for result rows and the message on
// the one row of a database that failed) and jsonl is one object per database as it
// answers ("base", "campos", "linhas" with null for a NULL, "ms", and "erro" when it
// failed); csv and tabela show a NULL as an empty field, as an empty text. Grouped by result,
// csv is "valor;contagem;base", one line per row under each value, values in the order of
// TAgrupamentoResultado, and jsonl one object per value ("valor", "contagem", "bases"). Grouped by
// difference (see agruparPorDiferenca), one line per database, the groups in their order and the
// databases of each in the catalogue's: csv is "base;grupo;tamanho;situacao;descricao;erro" (grupo
// counted from 1, tamanho the group's number of databases, situacao igual, difere or erro
// against the model, descricao how its group differs), jsonl one object per database with
// the same keys and, for one that differs, "campos", "a_mais" and "a_menos" (its rows the
// model lacks, and the model's rows it lacks), and tabela the same columns aligned. Tabela
// and csv are written at the end; jsonl grouped by database as the databases answer. A write
// that the destination refuses throws EZamErro with the destination's errorString().
//
// The writer is a view of the run: it keeps no outcome of its own, and reads the run's as the
// databases end (adicionar) and at the end (concluir), a database that has not ended not at
// all.
class TGravadorResultados
{
public:
    TGravadorResultados(TFormatoSaida formato, TAgrupamentoSaida agrupamento, QIODevice &destino);

    // How a grouping by difference compares the databases (by default against the majority,
    // rows in any order).
    void setOpcoesDiferenca(const TOpcoesDiferenca &opcoes) { FOpcoesDiferenca = opcoes; }

    // The databases at these positions of the run have ended, in this order.
    void adicionar(const TExecucao &execucao, const std::vector<int> &posicoes);
    // Writes what is written at the end, of the run as it stands.
    void concluir(const TExecucao &execucao);
    // What concluir found grouping by difference (a reference that could not be used).
    const QString &avisoDiferenca() const { return FAvisoDiferenca; }

    // A field of a csv line: quoted when it holds the separator, a quote or a line break.
    static QString campoCsv(const QString &texto);

private:
    void escrever(const QString &texto);
    void escreverBytes(const QByteArray &bytes);
    void jsonDaBase(const TResultadoBase &resultado);
    void concluirPorBase(const TExecucao &execucao);
    void concluirPorResultado();
    void concluirPorDiferenca(const TExecucao &execucao);

    TFormatoSaida FFormato;
    TAgrupamentoSaida FAgrupamento;
    QIODevice &FDestino;
    // Grouped by result: the groups, and the databases of each by group number.
    TAgrupamentoResultado FGrupos;
    std::vector<QStringList> FBasesDoGrupo;
    TOpcoesDiferenca FOpcoesDiferenca;
    QString FAvisoDiferenca;
};

// The databases an earlier run's output lists as failed (or cancelled): its jsonl (objects
// with "erro") or its csv grouped by database (rows with a non-empty last column "erro").
// Throws EZamErro for any other text, a csv grouped by result included (it does not tell a
// failure from a value).
QStringList basesQueFalharam(const QString &saidaAnterior);
