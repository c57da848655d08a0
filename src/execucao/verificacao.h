#pragma once

#include "execucao/execucao.h"

#include <QString>
#include <QStringList>
#include <vector>

// What every database must answer for a check to hold.
enum class TRegraVerificacao {
    // No rows.
    SemLinhas,
    // At least one row, and the value V in the first field of every row.
    Valor,
    // The same result as the majority.
    Maioria,
    // The same result as the database NOME.
    Referencia,
    // The same result as in the previous run of this check.
    SemMudanca
};

// A saved check: a small UTF-8 text a person writes and edits by hand, one per file (the
// extension ".verificacao"), in INI form:
//
//     # Definições na versão atual
//     [verificacao]
//     nome = Versão das definições
//     regra = valor
//     valor = 7.3
//
//     [sql]
//     select versao from zamdef
//
// Lines starting with '#' or ';' and blank lines are comments. The section [verificacao]
// holds nome, regra (sem-linhas, valor, maioria, referencia or sem-mudanca), valor (for
// valor) and referencia (for referencia); blanks around names and values are ignored. The
// section [sql] comes last and everything after its line is the text, as it stands, so that
// no character of the SQL needs escaping.
struct TVerificacao
{
    QString arquivo;
    QString nome;
    TRegraVerificacao regra = TRegraVerificacao::SemLinhas;
    QString valor;
    QString referencia;
    QString sql;

    static inline const QString extensao = QStringLiteral(".verificacao");

    // The user's folder of checks: ~/.local/share/ZamDados/verificacoes on Linux.
    static QString pastaPadrao();

    // Reads a check file. Throws EZamErro naming the file and the line of what is wrong.
    static TVerificacao ler(const QString &arquivo);
    // The checks of a folder (its *.verificacao files, by name), or the one file given.
    // Throws EZamErro for the first file that is wrong, or a folder with none.
    static std::vector<TVerificacao> lerTodas(const QString &arquivoOuPasta);
    // Reads the text of a check; arquivo names it in messages.
    static TVerificacao doTexto(const QString &texto, const QString &arquivo);

    // The file's text, in the form ler reads.
    QString texto() const;
    // Writes the file, replacing it whole. Throws EZamErro.
    void gravar() const;

    // "sem-linhas", "valor", ...: the word of the rule in the file.
    static QString palavraDaRegra(TRegraVerificacao regra);
    // What every database must answer, for a person: "sem linhas", "valor 7.3", ...
    QString esperado() const;
};

// One database out of line with a check.
struct TExcecaoVerificacao
{
    QString verificacao;
    QString base;
    QString esperado;
    QString encontrado;
    // The database's failure; empty when it answered.
    QString erro;
};

// The exceptions of a check in one run, in the run's order of databases. anterior is the
// previous run of the check (SemMudanca only; none on its first run: nothing then breaks the
// rule). A reference database that is not in the run, or failed, is one exception, with the
// reason as its failure: nothing can be compared with it.
std::vector<TExcecaoVerificacao> excecoesDaVerificacao(const TVerificacao &verificacao,
                                                       const TExecucao &execucao,
                                                       const TExecucao *anterior);
