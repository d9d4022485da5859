#pragma once

// "Cadastro de Produtos": the product register of the session company, with its price chain
// (purchase, cost margin, cost, profit margin, sale; exact on four decimals, rounded once), the
// validations and both duplicate checks, the generated reference, the group and subgroup
// registers opened modally, and the product's first barcode row written in the same transaction
// as the product. The stock balance belongs to the stock movements and is never written here.

#include <functional>
#include <optional>

#include "catalogue/cadastro/TfrmBaseCadastro.h"
#include "platform/money/Currency.h"

class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;
class TCampoData;
class TCampoMarcador;
class TCampoNumero;
class TCampoTexto;
class TEditCodigoPesquisa;

// What the purchase entry reads of the product it created.
struct TProdutoImportado
{
    int CODIGO = 0;
    QString REFERENCIA;
    Currency PRC_VENDA;
    Currency MG_LUCRO;
};

class TFrmCadProdutos : public TfrmBaseCadastro
{
    Q_OBJECT

public:
    explicit TFrmCadProdutos(QWidget* AOwner = nullptr);
    ~TFrmCadProdutos() override;

    // The import mode of the purchase entry: a window of its own, shown modally with the import
    // bar ("Confirmar", "Cancelar") in place of the save bar, the edit tab and "Tributação"
    // selected and a new product filled by APreencher (description, unit, reference, codes, taxes,
    // prices, CODIGO_BARRA). Returns the saved row's values, or nothing after "Cancelar".
    static std::optional<TProdutoImportado> Importar(const std::function<void(EditBuffer&)>& APreencher);
    // "Confirmar": validation, duplicate reference, then the product and its barcode row (none for
    // an empty barcode or 'SEM GTIN') in one transaction; no audit, no AntesDeSalvar.
    void btnConfirmarImportacaoClick();
    void btnCancelarImportacaoClick();

    QWidget* pnBotoesImportar = nullptr;
    QLabel* lblImportando = nullptr;
    QPushButton* btnConfirmar = nullptr;
    QPushButton* btnCancelarImportacao = nullptr;
    QTabWidget* pgDetalhes = nullptr;
    QWidget* TabTributacao = nullptr;

    // The random source of the generated reference (0 to 999998); tests script it.
    static void DefinirSorteio(std::function<int()> ASorteio);

    void ConfigurarCamposTabela() override;
    bool ValidarCampos() override;
    void AntesDeSalvar() override;
    void DepoisDeSalvar() override;
    void QryCadastroNewRecord() override;
    void btnNovoClick() override;
    void btnSalvarClick() override;

    // The price chain; each acts only while inserting or editing and not while FCalculando.
    void CalcularPrecoCusto();
    void CalcularMargemCusto();
    void CalcularPrecoVenda();
    void CalcularMargemLucro();
    void RecalcularPrecos();
    bool FCalculando = false;

    // A free reference of the session company, REF100000 to REF1099998.
    [[nodiscard]] QString GerarReferencia() const;
    // False (and REFERENCIA cleared) when another product has the reference; a failing look-up
    // is shown and does not stop the save.
    bool VerificarReferenciaDuplicada();
    // The same for CODIGO_BARRA.
    bool VerificarCodigoBarrasDuplicado();

    // The group (or subgroup) register shown modally; its selected CODIGO goes to the product.
    void btnGrupoClick();
    void btnSubGrupoClick();

    TCampoTexto* edtCodigo = nullptr;
    TCampoData* edtData = nullptr;
    TCampoTexto* edtDescricao = nullptr;
    TCampoTexto* edtUnidade = nullptr;
    TCampoTexto* edtReferencia = nullptr;
    TEditCodigoPesquisa* edtGrupo = nullptr;
    QPushButton* btnGrupo = nullptr;
    TEditCodigoPesquisa* edtSubGrupo = nullptr;
    QPushButton* btnSubGrupo = nullptr;
    TCampoTexto* edtGTIN = nullptr;
    TCampoNumero* edtPrcCompras = nullptr;
    TCampoNumero* edtMgCusto = nullptr;
    TCampoNumero* edtPrcCusto = nullptr;
    TCampoNumero* edtMgLucro = nullptr;
    TCampoNumero* edtPrcVenda = nullptr;
    TCampoNumero* edtEstoqueMinimo = nullptr;
    TCampoNumero* edtEstoqueMaximo = nullptr;
    TCampoNumero* edtEstoqueAtual = nullptr;
    TCampoTexto* edtLocalEstoque = nullptr;
    TCampoMarcador* chkAtivo = nullptr;
    TCampoMarcador* chkBalanca = nullptr;
    TEditCodigoPesquisa* edtNCM = nullptr;

private:
    // Runs a price operation under FCalculando, only while inserting or editing.
    void Calcular(const std::function<void()>& AOperacao);
    void AbrirGrupo(bool AGrupo);
    void NCMSaiu();
    [[nodiscard]] int Empresa() const;

    std::optional<TProdutoImportado> FImportado;
    bool FPostou = false;
    bool FGravouProduto = false;
};
