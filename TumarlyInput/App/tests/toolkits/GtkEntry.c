/* A one-field GTK 3 window for typing tests: writes the field's text to the file given as
 * its argument at every change. "--password" makes it a password entry; "--textview" a
 * multi-line text view, the widget text editors are built on. */
#include <gtk/gtk.h>

static void on_changed(GtkEditable* editable, gpointer path) {
  const gchar* text = gtk_entry_get_text(GTK_ENTRY(editable));
  g_file_set_contents((const gchar*)path, text, -1, NULL);
}

static void on_buffer_changed(GtkTextBuffer* buffer, gpointer path) {
  GtkTextIter start, end;
  gtk_text_buffer_get_bounds(buffer, &start, &end);
  gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
  g_file_set_contents((const gchar*)path, text, -1, NULL);
  g_free(text);
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc < 2) return 2;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Tumarly GTK test");
  gtk_window_set_default_size(GTK_WINDOW(window), 400, 40);
  GtkWidget* field = NULL;
  if (argc > 2 && g_strcmp0(argv[2], "--textview") == 0) {
    field = gtk_text_view_new();
    g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(field)), "changed",
                     G_CALLBACK(on_buffer_changed), argv[1]);
  } else {
    field = gtk_entry_new();
    if (argc > 2 && g_strcmp0(argv[2], "--password") == 0) {
      gtk_entry_set_visibility(GTK_ENTRY(field), FALSE);
      gtk_entry_set_input_purpose(GTK_ENTRY(field), GTK_INPUT_PURPOSE_PASSWORD);
    }
    g_signal_connect(field, "changed", G_CALLBACK(on_changed), argv[1]);
  }
  gtk_container_add(GTK_CONTAINER(window), field);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(field);
  gtk_main();
  return 0;
}
