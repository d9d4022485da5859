#pragma once

// "Atualizar IBPT": replaces the IBPT tax-burden table from the CSV file the IBPT publishes (one
// transaction: the whole table or nothing), shows the file's labels, the imported rows searchable
// by NCM and the lines that could not be read.

#include "catalogue/ncm/TImportacaoIBPT.h"
#include "core/TfrmUniversal.h"

class EditBuffer;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTabWidget;

class TFrmAtualizarIBPT : public TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmAtualizarIBPT(QWidget* AOwner = nullptr);

    void FormCreate() override;

    // "...": the file dialog; "Arquivo Inválido!" when it leaves no name.
    void btnArquivoClick();
    // The import of the file named in the file field.
    void btnAtualizarClick();
    // The grid's query again with '%' + trimmed text + '%'.
    void Pesquisar();
    void btnSairClick() { actSairExecute(); }
    [[nodiscard]] bool Importando() const { return FImportacao.Executando(); }

    QLineEdit* edtArquivo = nullptr;
    QPushButton* btnArquivo = nullptr;
    QPushButton* btnAtualizar = nullptr;
    QLabel* lblVersao = nullptr;
    QLabel* lblVigencia = nullptr;
    QLabel* lblChave = nullptr;
    QLabel* lblFonte = nullptr;
    QLabel* lblQuantidade = nullptr;
    QTabWidget* pgcPrincipal = nullptr;
    QLineEdit* edtPesquisa = nullptr;
    QPushButton* btnPesquisa = nullptr;
    QTableView* grdDados = nullptr;
    QPlainTextEdit* memErros = nullptr;
    QPushButton* btnSair = nullptr;
    EditBuffer* QryIBPT = nullptr;

protected:
    // Refused while an import runs.
    bool FormCloseQuery() override { return !FImportacao.Executando(); }

private:
    TImportacaoIBPT FImportacao;
};
