/*
 * Builds the receivables receipt window on TFrmBaixaTitulo from a TFrmCtaReceberBaixasLogica on
 * the program's connection, the form's name, caption, customer label and edit names, and the three
 * destinations.
 */
#include "finance/receber/TFrmCtaReceberBaixas.h"

#include "core/TdmConexao.h"

TFrmCtaReceberBaixas::TFrmCtaReceberBaixas(int AEmpresa, int AUsuario, int ACaixa, const QString& ATerminal,
                                           QWidget* AOwner)
    : TFrmBaixaTitulo(std::make_unique<TFrmCtaReceberBaixasLogica>(ConexaoDoPrograma(), AEmpresa, AUsuario, ACaixa,
                                                                   ATerminal),
                      {"FrmCtaReceberBaixas", QStringLiteral("Contas a Receber - Recebimento de Titulos"),
                       QStringLiteral("Cliente:"), "edtCliente", "edtNomeCliente",
                       {QStringLiteral("CAIXA"), QStringLiteral("BANCO"), QStringLiteral("NAO")}, true},
                      AOwner)
{
    // These are the base's person edits under the customer names, not separate widgets.
    edtCliente = edtPessoa;
    edtNomeCliente = edtNomePessoa;
}
