/*
 * Builds the payables settlement window. It hands the shared settlement form a
 * TFrmCtaPagarBaixasLogica bound to the program's connection, along with the window's texts, the
 * two payment sources and the labels for the paid amount and the account.
 */
#include "finance/pagar/TFrmCtaPagarBaixas.h"

#include "core/TdmConexao.h"

TFrmCtaPagarBaixas::TFrmCtaPagarBaixas(int AEmpresa, int AUsuario, int ACaixa, const QString& ATerminal,
                                       QWidget* AOwner)
    : TFrmBaixaTitulo(std::make_unique<TFrmCtaPagarBaixasLogica>(ConexaoDoPrograma(), AEmpresa, AUsuario, ACaixa,
                                                                 ATerminal),
                      {"FrmCtaPagarBaixas", QStringLiteral("Contas a Pagar - Pagamento de Titulos"),
                       QStringLiteral("Fornecedor:"), "edtFornecedor", "edtNomeFornecedor",
                       {QStringLiteral("CAIXA"), QStringLiteral("BANCO")}, false, QStringLiteral("Valor Pago"),
                       QStringLiteral("Conta Para Pagamento")},
                      AOwner)
{
    // These supplier names alias the base form's person edits, so they are valid only once the
    // base constructor has run.
    edtFornecedor = edtPessoa;
    edtNomeFornecedor = edtNomePessoa;
}
