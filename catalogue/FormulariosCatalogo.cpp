#include "catalogue/FormulariosCatalogo.h"

#include "catalogue/partes/TFrmCadParte.h"
#include "catalogue/relatorios/TfrmFiltrosRelatorios.h"
#include "core/TfrmProvisorio.h"

TfrmUniversal* CriarFrmCadClientes(QWidget* AOwner)
{
    return CriarProvisorio(AOwner, QStringLiteral("FrmCadClientes"), QStringLiteral("Clientes"));
}

TfrmUniversal* CriarFrmCadFornecedor(QWidget* AOwner)
{
    return CriarFormulario<TFrmCadFornecedor>(AOwner);
}

TfrmUniversal* CriarFrmCadColaborador(QWidget* AOwner)
{
    return CriarFormulario<TFrmCadColaborador>(AOwner);
}

TfrmUniversal* CriarFrmCadTransportadora(QWidget* AOwner)
{
    return CriarFormulario<TFrmCadTransportadora>(AOwner);
}

TfrmUniversal* CriarFrmCadProdutos(QWidget* AOwner)
{
    return CriarProvisorio(AOwner, QStringLiteral("FrmCadProdutos"), QStringLiteral("Produtos"));
}

TfrmUniversal* CriarFrmCadGrupos(QWidget* AOwner)
{
    return CriarProvisorio(AOwner, QStringLiteral("FrmCadGrupos"), QStringLiteral("Grupos"));
}

TfrmUniversal* CriarFrmCadSubGrupo(QWidget* AOwner)
{
    return CriarProvisorio(AOwner, QStringLiteral("FrmCadSubGrupo"), QStringLiteral("Sub-Grupos"));
}

TfrmUniversal* CriarFrmCadTabelaPreco(QWidget* AOwner)
{
    return CriarProvisorio(AOwner, QStringLiteral("FrmCadTabelaPreco"), QStringLiteral("Tabela de Preços"));
}

TfrmUniversal* CriarFrmCadTabelaNCM(QWidget* AOwner)
{
    return CriarProvisorio(AOwner, QStringLiteral("FrmCadTabelaNCM"), QStringLiteral("NCM | CST"));
}

TfrmUniversal* CriarFrmAtualizarIBPT(QWidget* AOwner)
{
    return CriarProvisorio(AOwner, QStringLiteral("FrmAtualizarIBPT"), QStringLiteral("Atualizar IBPT"));
}

TfrmUniversal* CriarFrmcClassTrib(QWidget* AOwner)
{
    return CriarProvisorio(AOwner, QStringLiteral("FrmcClassTrib"), QStringLiteral("IBS e CBS"));
}

TfrmUniversal* CriarFrmReformaTributariaNCM(QWidget* AOwner)
{
    return CriarProvisorio(AOwner, QStringLiteral("FrmReformaTributariaNCM"), QStringLiteral("IBS e CBS por NCM"));
}

TfrmUniversal* CriarFrmEtiquetas(QWidget* AOwner)
{
    return CriarProvisorio(AOwner, QStringLiteral("FrmEtiquetas"), QStringLiteral("Impressão de Etiquetas"));
}

TfrmUniversal* CriarFrmEtiquetaCaixa(QWidget* AOwner)
{
    return CriarProvisorio(AOwner, QStringLiteral("FrmEtiquetaCaixa"), QStringLiteral("Volume de Etiquetas"));
}

TfrmUniversal* CriarFrmBalancoEstoque(QWidget* AOwner)
{
    return CriarProvisorio(AOwner, QStringLiteral("FrmBalancoEstoque"), QStringLiteral("Balanço de Estoque"));
}

TfrmUniversal* CriarfrmFiltrosRelatorios(QWidget* AOwner)
{
    return CriarFormulario<TfrmFiltrosRelatorios>(AOwner);
}
