#pragma once

// The catalogue, stock, tax-table and label windows the main window opens.
// Each factory makes the window with its owner and runs its creation event. A window whose
// own issue has not been built yet is a placeholder ("Em construção") under its real
// component name; building it changes only its factory.

class QWidget;
class TfrmUniversal;

// The customer register (placeholder).
[[nodiscard]] TfrmUniversal* CriarFrmCadClientes(QWidget* AOwner);
// The supplier register.
[[nodiscard]] TfrmUniversal* CriarFrmCadFornecedor(QWidget* AOwner);
// The collaborator register.
[[nodiscard]] TfrmUniversal* CriarFrmCadColaborador(QWidget* AOwner);
// The carrier register.
[[nodiscard]] TfrmUniversal* CriarFrmCadTransportadora(QWidget* AOwner);
// The product register (placeholder).
[[nodiscard]] TfrmUniversal* CriarFrmCadProdutos(QWidget* AOwner);
// The product groups (placeholder).
[[nodiscard]] TfrmUniversal* CriarFrmCadGrupos(QWidget* AOwner);
// The product subgroups (placeholder).
[[nodiscard]] TfrmUniversal* CriarFrmCadSubGrupo(QWidget* AOwner);
// The price tables (placeholder).
[[nodiscard]] TfrmUniversal* CriarFrmCadTabelaPreco(QWidget* AOwner);
// The NCM table (placeholder).
[[nodiscard]] TfrmUniversal* CriarFrmCadTabelaNCM(QWidget* AOwner);
// The IBPT import (placeholder).
[[nodiscard]] TfrmUniversal* CriarFrmAtualizarIBPT(QWidget* AOwner);
// The IBS/CBS classification table (placeholder).
[[nodiscard]] TfrmUniversal* CriarFrmcClassTrib(QWidget* AOwner);
// The IBS/CBS rates per NCM (placeholder).
[[nodiscard]] TfrmUniversal* CriarFrmReformaTributariaNCM(QWidget* AOwner);
// The label printing.
[[nodiscard]] TfrmUniversal* CriarFrmEtiquetas(QWidget* AOwner);
// The shipping-volume labels.
[[nodiscard]] TfrmUniversal* CriarFrmEtiquetaCaixa(QWidget* AOwner);
// The stock counts (placeholder).
[[nodiscard]] TfrmUniversal* CriarFrmBalancoEstoque(QWidget* AOwner);
// The stock reports' filter window.
[[nodiscard]] TfrmUniversal* CriarfrmFiltrosRelatorios(QWidget* AOwner);
