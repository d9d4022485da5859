#pragma once

// The rules of the receivable's settlement window: the title's row as texts, the destination
// of the money ('CAIXA', 'BANCO' and the account, or 'NAO'), the receipt's checks in order with
// the field each puts the focus on, 'RECEBIDO' and the complementary question asked before
// anything is written, and the receipt and the reversal as one transaction each
// (TBaixaContaReceber). The window (TFrmCtaReceberBaixas) wires its widgets to the fields.

#include <QString>

#include "finance/baixa/TFrmBaixaTituloLogica.h"
#include "finance/receber/TBaixaContaReceber.h"

using TCampoBaixaReceber = TCampoBaixa;

class TFrmCtaReceberBaixasLogica : public TFrmBaixaTituloLogica
{
public:
    // The receipt is written for AEmpresa by AUsuario into register ACaixa (the user's open one)
    // on ATerminal.
    TFrmCtaReceberBaixasLogica(Connection& AConexao, int AEmpresa, int AUsuario, int ACaixa, const QString& ATerminal);

    // The choice "Conta Para Recebimento": 0 'CAIXA', 1 'BANCO', 2 'NAO'; the account stays.
    void ConfigurarDestino(int AIndice) override;
    [[nodiscard]] int Destino() const override;
    // The caption for the row: "Contas a Receber - [Titulo Aberto]" or "... [Titulo já foi baixado]".
    [[nodiscard]] QString Titulo() const override;
    // The complementary question's text for the amounts of the moment.
    [[nodiscard]] QString PerguntaComplementar() const;

    // The receipt with its checks, question and messages; True when written (the window then
    // closes). AFoco is the field a refusal puts the focus on.
    bool Baixar(TCampoBaixa& AFoco) override;
    // The reversal with its question and messages; True when written.
    bool Estornar() override;

    QString CLIENTE;
    // The customer's name as registered (shown beside the code).
    QString NOME_CLIENTE;
    // The customer as the browser's list shows it, set by the browser when receiving; it ends
    // the movement's text.
    QString NomeCliente;
    // The caption after a receipt or a reversal.
    QString Legenda;

    [[nodiscard]] QString Pessoa() const override { return CLIENTE; }
    [[nodiscard]] QString NomePessoa() const override { return NOME_CLIENTE; }

protected:
    void lerTitulo(const Query& AConsulta) override;
    [[nodiscard]] QString tabela() const override { return QStringLiteral("FIN_CTARECEBER"); }
};
