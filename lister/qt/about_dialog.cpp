/*
 * Sets up a modeless box that deletes itself when closed, so it must be created with new.
 */
#include "lister/qt/about_dialog.h"

#include <QPushButton>

#include "ui_ABOUT.h"

namespace qim {

ABOUTDIAL::ABOUTDIAL(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::ABOUT>()) {
    ui_->setupUi(this);
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui_->button1, &QPushButton::clicked, this, &ABOUTDIAL::accept);
}

// Defined here because the unique_ptr needs the complete Ui::ABOUT to delete it.
ABOUTDIAL::~ABOUTDIAL() = default;

}  // namespace qim
