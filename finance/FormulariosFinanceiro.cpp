#include "finance/FormulariosFinanceiro.h"

#include "core/TfrmProvisorio.h"

TfrmUniversal* CriarFrmContaReceber(QWidget* AOwner)
{
    return CriarProvisorio(AOwner, QStringLiteral("FrmContaReceber"), QStringLiteral("Contas a Receber"));
}

TfrmUniversal* CriarFrmContaPagar(QWidget* AOwner)
{
    return CriarProvisorio(AOwner, QStringLiteral("FrmContaPagar"), QStringLiteral("Contas a Pagar"));
}

TfrmUniversal* CriarFrmCaixa(QWidget* AOwner)
{
    return CriarProvisorio(AOwner, QStringLiteral("FrmCaixa"), QStringLiteral("Movimento de Caixa"));
}

TfrmUniversal* CriarFrmMovimentacoesBancarias(QWidget* AOwner)
{
    return CriarProvisorio(AOwner, QStringLiteral("FrmMovimentacoesBancarias"), QStringLiteral("Movimento Bancário"));
}

TfrmUniversal* CriarFrmCofre(QWidget* AOwner)
{
    return CriarProvisorio(AOwner, QStringLiteral("FrmCofre"), QStringLiteral("Cofre"));
}

TfrmUniversal* CriarFrmControleCartao(QWidget* AOwner)
{
    return CriarProvisorio(AOwner, QStringLiteral("FrmControleCartao"), QStringLiteral("Vendas com Cartão"));
}

TfrmUniversal* CriarFrmDemonstrativos(QWidget* AOwner)
{
    return CriarProvisorio(AOwner, QStringLiteral("FrmDemonstrativos"), QStringLiteral("Demonstrativo de Faturamento"));
}

TfrmUniversal* CriarfrmCadBancos(QWidget* AOwner)
{
    return CriarProvisorio(AOwner, QStringLiteral("frmCadBancos"), QStringLiteral("Bancos"));
}

TfrmUniversal* CriarFrmCadFormaPagto(QWidget* AOwner)
{
    return CriarProvisorio(AOwner, QStringLiteral("FrmCadFormaPagto"), QStringLiteral("Formas de Pagamento"));
}

TfrmUniversal* CriarFrmCadContaCorrente(QWidget* AOwner)
{
    return CriarProvisorio(AOwner, QStringLiteral("FrmCadContaCorrente"), QStringLiteral("Contas Correntes"));
}

TfrmUniversal* CriarFrmCadPlanoContas(QWidget* AOwner)
{
    return CriarProvisorio(AOwner, QStringLiteral("FrmCadPlanoContas"), QStringLiteral("Plano de Contas"));
}

TfrmUniversal* CriarFrmCarneImprimir(QWidget* AOwner)
{
    return CriarProvisorio(AOwner, QStringLiteral("FrmCarneImprimir"), QStringLiteral("Carnês a Receber"));
}

TfrmUniversal* CriarFrmRelCtaReceber(QWidget* AOwner)
{
    return CriarProvisorio(AOwner, QStringLiteral("FrmRelCtaReceber"), QStringLiteral("Relatórios Receber"));
}
