/* The reference trainer that grades is measured against: the same 3-12-2
 * network of logistic neurons, trained online (one weight update per
 * pattern) at grades' learning rate without momentum, over the same examples
 * in the library's own file format, for a given number of epochs, from the
 * very weights grades starts from. Prints the sum of squared output errors of
 * the last epoch, the figure grades prints.
 *   usage: FannTrainer examples.fann epochs */
#include <fann.h>

#include <stdio.h>
#include <stdlib.h>

/* grades' first weights: the C runtime's generator from its unseeded state,
 * (rand() / 32768 - 0.5) x 2 per weight, neuron by neuron with the bias
 * last. The library's connections come in the same order (the bias neuron is
 * the last of the layer below), but its bias input is +1 where grades' is -1. */
static void SetGradesWeights(struct fann* ann)
{
    unsigned int state = 1;
    const unsigned int count = fann_get_total_connections(ann);
    struct fann_connection* connections = malloc(sizeof(struct fann_connection) * count);
    fann_get_connection_array(ann, connections);
    for (unsigned int i = 0; i < count; ++i)
    {
        state = state * 214013u + 2531011u;
        const float w = ((float)((state >> 16) & 0x7FFF) / 32768.0f - 0.5f) * 2.0f;
        connections[i].weight = w;
    }
    /* Every neuron's last connection is its bias. */
    for (unsigned int i = 0; i < count; ++i)
        if (i + 1 == count || connections[i + 1].to_neuron != connections[i].to_neuron)
            connections[i].weight = -connections[i].weight;
    fann_set_weight_array(ann, connections, count);
    free(connections);
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        fprintf(stderr, "usage: %s examples.fann epochs\n", argv[0]);
        return 2;
    }
    const long epochs = strtol(argv[2], NULL, 10);
    struct fann_train_data* data = fann_read_train_from_file(argv[1]);
    if (!data || epochs < 1)
        return 1;
    struct fann* ann = fann_create_standard(3, fann_num_input_train_data(data), 12, fann_num_output_train_data(data));
    /* Steepness 0.5 makes the library's sigmoid 1 / (1 + exp(-x)), grades'
     * neuron; the linear error function is grades' plain difference. */
    fann_set_activation_function_hidden(ann, FANN_SIGMOID);
    fann_set_activation_function_output(ann, FANN_SIGMOID);
    fann_set_activation_steepness_hidden(ann, 0.5f);
    fann_set_activation_steepness_output(ann, 0.5f);
    fann_set_training_algorithm(ann, FANN_TRAIN_INCREMENTAL);
    fann_set_train_error_function(ann, FANN_ERRORFUNC_LINEAR);
    fann_set_learning_rate(ann, 0.5f);
    fann_set_learning_momentum(ann, 0.0f);
    SetGradesWeights(ann);
    float mse = 1.0f;
    for (long e = 0; e < epochs; ++e)
        mse = fann_train_epoch(ann, data);
    printf("Error: %g\n", mse * (double)fann_length_train_data(data) * fann_num_output_train_data(data));
    fann_destroy(ann);
    fann_destroy_train(data);
    return 0;
}
