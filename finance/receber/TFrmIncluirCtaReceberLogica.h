#pragma once

// The rules of the receivable's entry window: a new title's defaults (today, due in 30 days,
// open, not listed for credit protection, the company, store credit) or an open title read by
// CODIGO and company, the customer, seller and chart-of-accounts look-ups, and the save, which
// checks the amount (texts upper case). The window (TFrmIncluirCtaReceber) wires its widgets to
// the fields.

#include <utility>
#include <vector>

#include <QDate>
#include <QString>

#include "catalogue/pesquisa/TConfigPesquisa.h"
#include "platform/money/Currency.h"

class Connection;

// What a save refused puts the focus on; Recusado: the title can no longer be changed as it was
// seen (settled, cancelled or held by another terminal meanwhile), told, nothing written.
enum class TCampoEntradaReceber { Nenhum, Valor, PlanoConta, Recusado };

class TFrmIncluirCtaReceberLogica
{
public:
    TFrmIncluirCtaReceberLogica(Connection& AConexao, int AEmpresa);

    // The credit-protection choices: stored value and caption, in order.
    [[nodiscard]] static const std::vector<std::pair<QString, QString>>& StatusProtesto();

    // A new title of customer ACliente (none when 0).
    void Novo(int ACliente);
    // Title ACodigo of the company for editing; False when there is none, or when it is settled
    // or cancelled with its sale (the reason told).
    bool Editar(int ACodigo);
    [[nodiscard]] bool Inserindo() const { return FCodigo == 0; }

    // The customer's and the seller's names; empty for none or an unknown code.
    [[nodiscard]] QString NomeCliente(int ACodigo) const;
    [[nodiscard]] QString NomeVendedor(int ACodigo) const;
    // The F8 searches: customers whose ATIVO is not 'NAO' by code, name or trade name; sellers
    // by name or code.
    [[nodiscard]] static TConfigPesquisa PesquisaCliente();
    [[nodiscard]] static TConfigPesquisa PesquisaVendedor();

    // The amount read by the one reader of typed money (its message when refused) and above
    // zero ("É Obrigatorio inserir o valor!"), then the save; an edit writes only while the
    // title, locked, is still open. The field to focus when refused.
    TCampoEntradaReceber Salvar();

    QString CLIENTE;
    QString VENDEDOR;
    QString ID_PLANO_CONTA;
    QDate DATA;
    QDate VENCIMENTO;
    QString NOTAFISCAL;
    QString DOCUMENTO;
    QString NOSSONUMERO;
    QString VALOR;
    QString HISTORICO;
    QString OBSERVACAO;
    QString QUITADO;
    QString PROTESTOSTATUS;
    int EMPRESA = 0;
    QString ESPECIE;

private:
    [[nodiscard]] QString nome(const QString& ATabela, int ACodigo) const;
    // The row written, an edit under the title's lock; raises TErroBaixa when it is no longer open.
    void gravar(Currency AValor);

    Connection& FConexao;
    int FEmpresa = 0;
    int FCodigo = 0;
    // The title edited is a sale's: the sale counts its money, so an entry is asked only if typed.
    bool FDaVenda = false;
};
