#pragma once

// The catalogue, stock, tax-table and label windows the main window opens.
// Each factory makes the window with its owner and runs its creation event.

class QWidget;
class TfrmUniversal;

// The customer register.
[[nodiscard]] TfrmUniversal* CriarFrmCadClientes(QWidget* AOwner);
// The supplier register.
[[nodiscard]] TfrmUniversal* CriarFrmCadFornecedor(QWidget* AOwner);
// The collaborator register.
[[nodiscard]] TfrmUniversal* CriarFrmCadColaborador(QWidget* AOwner);
// The carrier register.
[[nodiscard]] TfrmUniversal* CriarFrmCadTransportadora(QWidget* AOwner);
// The product register.
[[nodiscard]] TfrmUniversal* CriarFrmCadProdutos(QWidget* AOwner);
// The product groups.
[[nodiscard]] TfrmUniversal* CriarFrmCadGrupos(QWidget* AOwner);
// The product subgroups.
[[nodiscard]] TfrmUniversal* CriarFrmCadSubGrupo(QWidget* AOwner);
// The price tables.
[[nodiscard]] TfrmUniversal* CriarFrmCadTabelaPreco(QWidget* AOwner);
// The NCM table.
[[nodiscard]] TfrmUniversal* CriarFrmCadTabelaNCM(QWidget* AOwner);
// The IBPT import.
[[nodiscard]] TfrmUniversal* CriarFrmAtualizarIBPT(QWidget* AOwner);
// The IBS/CBS classification table.
[[nodiscard]] TfrmUniversal* CriarFrmcClassTrib(QWidget* AOwner);
// The IBS/CBS rates per NCM.
[[nodiscard]] TfrmUniversal* CriarFrmReformaTributariaNCM(QWidget* AOwner);
// The label printing.
[[nodiscard]] TfrmUniversal* CriarFrmEtiquetas(QWidget* AOwner);
// The shipping-volume labels.
[[nodiscard]] TfrmUniversal* CriarFrmEtiquetaCaixa(QWidget* AOwner);
// The stock counts.
[[nodiscard]] TfrmUniversal* CriarFrmBalancoEstoque(QWidget* AOwner);
// The stock reports' filter window.
[[nodiscard]] TfrmUniversal* CriarfrmFiltrosRelatorios(QWidget* AOwner);
