/*
 * Factory functions for the catalogue's windows. Each has the same signature: it takes the owner
 * and hands it to the CriarFormulario template, which builds one window class. Each returns the
 * window as the common TfrmUniversal base, so a caller can keep every factory as the same kind of
 * function pointer and open any of them the same way. The three party windows (supplier,
 * collaborator, carrier) are their own classes but are built exactly like the customer window.
 * Adding a window means adding one more function of this shape and declaring it in the header.
 */
#include "catalogue/FormulariosCatalogo.h"

#include "catalogue/partes/TFrmCadClientes.h"
#include "catalogue/partes/TFrmCadParte.h"
#include "catalogue/relatorios/TfrmFiltrosRelatorios.h"

// The catalogue's product and classification windows.
#include "catalogue/balanco/TFrmBalancoEstoque.h"
#include "catalogue/etiquetas/TFrmEtiquetaCaixa.h"
#include "catalogue/etiquetas/TFrmEtiquetas.h"
#include "catalogue/ncm/TFrmAtualizarIBPT.h"
#include "catalogue/ncm/TFrmCadTabelaNCM.h"
#include "catalogue/produtos/TFrmCadGrupos.h"
#include "catalogue/produtos/TFrmCadProdutos.h"
#include "catalogue/reforma/TFrmReformaTributariaNCM.h"
#include "catalogue/reforma/TFrmcClassTrib.h"
#include "catalogue/tabelapreco/TFrmCadTabelaPreco.h"

TfrmUniversal* CriarFrmCadClientes(QWidget* AOwner)
{
    // The owner is passed through untouched; whatever parenting and creation work the window needs
    // happens inside CriarFormulario.
    return CriarFormulario<TFrmCadClientes>(AOwner);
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
    return CriarFormulario<TFrmCadProdutos>(AOwner);
}

TfrmUniversal* CriarFrmCadGrupos(QWidget* AOwner)
{
    return CriarFormulario<TFrmCadGrupos>(AOwner);
}

TfrmUniversal* CriarFrmCadSubGrupo(QWidget* AOwner)
{
    return CriarFormulario<TFrmCadSubGrupo>(AOwner);
}

TfrmUniversal* CriarFrmCadTabelaPreco(QWidget* AOwner)
{
    return CriarFormulario<TFrmCadTabelaPreco>(AOwner);
}

TfrmUniversal* CriarFrmCadTabelaNCM(QWidget* AOwner)
{
    return CriarFormulario<TFrmCadTabelaNCM>(AOwner);
}

TfrmUniversal* CriarFrmAtualizarIBPT(QWidget* AOwner)
{
    return CriarFormulario<TFrmAtualizarIBPT>(AOwner);
}

TfrmUniversal* CriarFrmcClassTrib(QWidget* AOwner)
{
    return CriarFormulario<TFrmcClassTrib>(AOwner);
}

TfrmUniversal* CriarFrmReformaTributariaNCM(QWidget* AOwner)
{
    return CriarFormulario<TFrmReformaTributariaNCM>(AOwner);
}

TfrmUniversal* CriarFrmEtiquetas(QWidget* AOwner)
{
    return CriarFormulario<TFrmEtiquetas>(AOwner);
}

TfrmUniversal* CriarFrmEtiquetaCaixa(QWidget* AOwner)
{
    return CriarFormulario<TFrmEtiquetaCaixa>(AOwner);
}

TfrmUniversal* CriarFrmBalancoEstoque(QWidget* AOwner)
{
    return CriarFormulario<TFrmBalancoEstoque>(AOwner);
}

TfrmUniversal* CriarfrmFiltrosRelatorios(QWidget* AOwner)
{
    return CriarFormulario<TfrmFiltrosRelatorios>(AOwner);
}
