#pragma once

// The cash book's tests: company 1 (and 2 "FILIAL"), terminals "T1" and "T2" with "T1" active,
// the administrator DONO logged in, registers, movements and sales written as the point of sale
// writes them, and a recorder in place of the point of sale's four dialogs that counts its calls,
// answers from a script and may post as the dialog would.

#include <functional>

#include <QPointer>
#include <QStringList>

#include "core/TDialogosCaixa.h"
#include "finance/caixa/TFrmCaixa.h"
#include "tests/finance/cadastros/CadastrosFinanceirosTeste.h"

class LivroCaixa : public CadastrosFinanceiros
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A register; an empty date is NULL.
    void caixa(int id, int numeroEmpresa, int usuario, const QString& terminal, const QString& status = QStringLiteral("ABERTO"),
               const QString& data = QStringLiteral("2025-07-31"));
    // A movement; amounts in pt-BR text, as the counter writes one of them and 0 in the other.
    void movimento(int idCaixa, const char* tipo, const char* especie, const char* credito, const char* debito,
                   int numeroEmpresa = 1, const QString& data = QStringLiteral("2025-07-31"));
    // A sale of register idCaixa; an empty issue date is NULL. Returns its CODIGO.
    // A sale of the register with the descriptions of its items, in state status.
    int venda(int idCaixa, const QString& status, const QString& emissao, const char* total,
              const QStringList& itens = {});
    // The logged-in user becomes BALCAO (5), an operator allowed only to see the cash book, or
    // also to insert and print when `tudo`.
    void entrarComoBalcao(bool tudo);

    // Makes and shows the window (its first showing runs FormShow).
    TFrmCaixa* abrirJanela();

    // The dialogs' recorder.
    struct Dialogo
    {
        int vezes = 0;
        bool resposta = true;
        // Run before answering, as the dialog's posting.
        std::function<void()> postar;
    };
    Dialogo abrirCaixa, fecharCaixa, sangria, suprimento;
    [[nodiscard]] int dialogosAbertos() const
    {
        return abrirCaixa.vezes + fecharCaixa.vezes + sangria.vezes + suprimento.vezes;
    }
    // The six boxes "Cartão|Cheque|Dinheiro|Crédito|Débito|Saldo".
    [[nodiscard]] static QString caixas(const TTextosTotaisCaixa& t);
    // A column of every row of a model.
    [[nodiscard]] static QStringList coluna(const QueryModel& m, const QString& nome);

    QPointer<TFrmCaixa> livro;
};
